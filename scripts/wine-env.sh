# Sourced by the Wine scripts: the project's Wine prefix and an X display for it. Stops only
# what it started itself.
#
# The kind of prefix comes from the environment: COMPANION_WINEARCH=win64 a 64-bit prefix,
# where our 32-bit programs run as on 64-bit Windows (WoW64: syswow64, "Program Files (x86)",
# the registry's 32-bit view under Wow6432Node), else 32-bit; COMPANION_DPI=144 or 192 a
# screen of that density (Wine's LogPixels); COMPANION_CODEPAGE=950 a system whose code page
# for non-Unicode programs is Big5 (Wine takes it from the Unix locale zh_TW.UTF-8).
#
# Every prefix is a copy of a template of its kind, booted once under
# build/win32/prefix-templates/KIND; the copy hard-links the template's programs and copies
# everything Wine or a test may write. Which prefix:
#   - COMPANION_WINEPREFIX, when set (made once, then reused);
#   - in a Wine session of the parallel test run (ctest gives the session in
#     CTEST_RESOURCE_GROUP_0_WINE), build/win32/sessions/ID/prefix, made anew for each entry;
#   - else the kind's own, build/win32/wineprefix[64][-dpiN][-cp950] (made once, reused).

COMPANION_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
COMPANION_WINE_TREE=${COMPANION_WINE_TREE:-$COMPANION_ROOT/build/win32}
case ${COMPANION_WINEARCH:-win32} in
win32) companion_kind=win32 companion_default_prefix=$COMPANION_WINE_TREE/wineprefix ;;
win64) companion_kind=win64 companion_default_prefix=$COMPANION_WINE_TREE/wineprefix64 ;;
*)
    echo "wine-env: COMPANION_WINEARCH must be win32 or win64, not $COMPANION_WINEARCH" >&2
    return 2 2>/dev/null || exit 2
    ;;
esac
COMPANION_DPI=${COMPANION_DPI:-96}
case $COMPANION_DPI in
96) ;;
144 | 192) companion_kind=$companion_kind-dpi$COMPANION_DPI ;;
*)
    echo "wine-env: COMPANION_DPI must be 96, 144 or 192, not $COMPANION_DPI" >&2
    return 2 2>/dev/null || exit 2
    ;;
esac
case ${COMPANION_CODEPAGE:-} in
'') ;;
950)
    companion_kind=$companion_kind-cp950
    # LC_ALL follows once the locale is there (companion_ensure_locale).
    export LOCPATH=${LOCPATH:-$COMPANION_WINE_TREE/locale}
    ;;
*)
    echo "wine-env: COMPANION_CODEPAGE must be 950 or empty, not $COMPANION_CODEPAGE" >&2
    return 2 2>/dev/null || exit 2
    ;;
esac
companion_default_prefix=$companion_default_prefix${companion_kind#win??}

# The Wine session of a parallel test run: the id ctest's resource allocation gave this entry.
companion_session=""
case ${CTEST_RESOURCE_GROUP_0_WINE:-} in
id:*,*) companion_session=${CTEST_RESOURCE_GROUP_0_WINE#id:} companion_session=${companion_session%%,*} ;;
esac
if [ -n "$companion_session" ]; then
    companion_session_dir=$COMPANION_WINE_TREE/sessions/$companion_session
    export WINEPREFIX=$companion_session_dir/prefix
else
    export WINEPREFIX=${COMPANION_WINEPREFIX:-$companion_default_prefix}
fi
export WINEARCH=${COMPANION_WINEARCH:-win32}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers; no menu entries or file associations on the Unix desktop.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

companion_started_xvfb=""

# What a template was made with: a template of another Wine would be updated in place by the
# first program started in a copy, through the links into the template.
companion_wine_identity() {
    local wine_path
    wine_path=$(command -v wine) || return 1
    echo "$(wine --version 2>/dev/null) $(stat -L -c %Y "$wine_path")"
}

# The Big5 locale Wine needs for code page 950, made in the build tree (few machines have it),
# and chosen for the programs.
companion_ensure_locale() {
    [ -n "${COMPANION_CODEPAGE:-}" ] || return 0
    if [ ! -f "$LOCPATH/zh_TW.UTF-8/LC_CTYPE" ]; then
        mkdir -p "$LOCPATH"
        (
            flock 9
            [ -f "$LOCPATH/zh_TW.UTF-8/LC_CTYPE" ] && exit 0
            LC_ALL=C localedef -i zh_TW -f UTF-8 "$LOCPATH/zh_TW.UTF-8" >/dev/null 2>&1
            [ -f "$LOCPATH/zh_TW.UTF-8/LC_CTYPE" ]
        ) 9>"$LOCPATH.lock" || return 1
    fi
    export LC_ALL=zh_TW.UTF-8
}

# DEST becomes a copy of the prefix SOURCE: the programs and libraries hard-linked (nothing
# writes them), every other file copied (the registry, the .ini files, Wine's update stamp,
# which Wine rewrites in place). A plain copy where links cannot be made.
companion_copy_prefix() {
    local source=$1 dest=$2 partial=$2.partial
    rm -rf "$dest" "$partial"
    mkdir -p "$(dirname "$dest")"
    if cp -al "$source" "$partial" 2>/dev/null; then
        (
            cd "$partial" || exit 1
            find . -type f ! -name '*.dll' ! -name '*.exe' ! -name '*.drv' ! -name '*.sys' \
                ! -name '*.ocx' ! -name '*.cpl' ! -name '*.acm' ! -name '*.ax' ! -name '*.tlb' \
                ! -name '*.nls' ! -name '*.ttf' ! -name '*.ttc' ! -name '*.fon' ! -name '*.com' \
                ! -name '*.mui' ! -name '*.ds' ! -name '*.vxd' ! -name '*.msstyles' -print0 |
                while IFS= read -r -d '' file; do
                    cp -p "$file" "$file.companion-copy" && mv -f "$file.companion-copy" "$file" ||
                        exit 1
                done
        ) || { rm -rf "$partial"; return 1; }
    else
        rm -rf "$partial"
        cp -a "$source" "$partial" || { rm -rf "$partial"; return 1; }
    fi
    mv "$partial" "$dest"
}

# Writes that reached a template through the links of a copy: files changed since the
# template was finished. Prints them; true when there are none.
companion_template_untouched() {
    local template=$1 changed
    [ -f "$template/.companion-ready" ] || return 0
    changed=$(find "$template" -newer "$template/.companion-ready" -type f 2>/dev/null | head -n 5)
    [ -z "$changed" ] && return 0
    echo "$changed"
    return 1
}

# The settings every prefix of ours has, in the prefix WINEPREFIX names.
companion_configure_prefix() {
    # Without a window manager every hide of a captioned window waits 2 s unless Wine
    # manages no window itself; a crash must not open a dialog that blocks forever.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || return 1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1 || return 1
    # A new prefix links the user's folders (Documents, Pictures, Desktop...) to the Unix
    # home's: a program of ours saving there would write into the real home, and two
    # prefixes would share them. Plain folders of the prefix instead.
    local folder
    for folder in "$WINEPREFIX"/drive_c/users/*/*; do
        if [ -L "$folder" ]; then
            rm -f "$folder" && mkdir "$folder" || return 1
        fi
    done
}

# The template of KIND: booted once (win32, win64), or a copy of its base kind with the
# density or the locale set (win32-dpi144, win64-cp950...). Made under a lock, so parallel
# runs wait for one another; a stamp marks a finished one.
companion_ensure_template() {
    local kind=$1 template=$COMPANION_WINE_TREE/prefix-templates/$1 identity
    identity=$(companion_wine_identity) || { echo "wine-env: wine is not installed" >&2; return 1; }
    [ -f "$template/.companion-ready" ] &&
        [ "$(cat "$template/.companion-ready")" = "$identity" ] && return 0
    mkdir -p "$(dirname "$template")"
    (
        flock 9
        [ -f "$template/.companion-ready" ] &&
            [ "$(cat "$template/.companion-ready")" = "$identity" ] && exit 0
        WINEPREFIX=$template wineserver -k >/dev/null 2>&1
        rm -rf "$template"
        export WINEPREFIX=$template WINEARCH=${kind%%-*}
        case $kind in
        win32 | win64)
            wineboot -i >/dev/null 2>&1 || exit 1
            companion_configure_prefix || exit 1
            ;;
        *-dpi* | *-cp950)
            local base=${kind%-*} setting=${kind##*-}
            companion_ensure_template "$base" || exit 1
            companion_copy_prefix "$COMPANION_WINE_TREE/prefix-templates/$base" "$template" ||
                exit 1
            rm -f "$template/.companion-ready"
            case $setting in
            dpi*)
                # Read by each program as it starts, before the fonts' LogPixels.
                wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
                    /d "${setting#dpi}" /f >/dev/null 2>&1 || exit 1
                ;;
            cp950)
                # The first program under the locale writes its settings into the registry.
                export COMPANION_CODEPAGE=950 LOCPATH=${LOCPATH:-$COMPANION_WINE_TREE/locale}
                companion_ensure_locale || exit 1
                wine reg query 'HKCU\Control Panel\International' >/dev/null 2>&1 || exit 1
                ;;
            esac
            ;;
        *)
            echo "wine-env: no template of kind $kind" >&2
            exit 1
            ;;
        esac
        wineserver -w
        # The stamp is the newest file: anything written into the template later shows.
        echo "$identity" >"$template/.companion-ready"
    ) 9>"$template.lock"
}

# The prefix WINEPREFIX names, ready: in a session made anew from the template each time,
# else made once and reused while the Wine that made it is installed.
companion_ensure_prefix() {
    local stamp=$WINEPREFIX/.companion-ready identity
    companion_ensure_locale || return 1
    identity=$(companion_wine_identity) || { echo "wine-env: wine is not installed" >&2; return 1; }
    if [ -z "$companion_session" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$identity" ]; then
        return 0
    fi
    companion_ensure_template "$companion_kind" || return 1
    local template=$COMPANION_WINE_TREE/prefix-templates/$companion_kind
    if [ -n "$companion_session" ]; then
        companion_remove_prefix
        companion_copy_prefix "$template" "$WINEPREFIX"
        return
    fi
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$identity" ] && exit 0
        wineserver -k >/dev/null 2>&1
        companion_copy_prefix "$template" "$WINEPREFIX"
    ) 9>"$WINEPREFIX.lock"
}

# Ends the prefix's Windows processes and removes it.
companion_remove_prefix() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}

# Starts a private Xvfb on a display the server picks itself (so parallel runs never take
# the same one) and waits until it accepts clients. Sets DISPLAY.
companion_start_display() {
    local number_file tries=0 number=""
    number_file=$(mktemp "${TMPDIR:-/tmp}/companion-display.XXXXXX") || return 1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    companion_started_xvfb=$!
    while :; do
        number=$(head -n 1 "$number_file" 2>/dev/null)
        [ -n "$number" ] && [ -e "/tmp/.X11-unix/X$number" ] && break
        if ! kill -0 "$companion_started_xvfb" 2>/dev/null || [ $tries -ge 200 ]; then
            echo "wine-env: Xvfb did not start" >&2
            rm -f "$number_file"
            kill "$companion_started_xvfb" 2>/dev/null
            companion_started_xvfb=""
            return 1
        fi
        sleep 0.05
        tries=$((tries + 1))
    done
    rm -f "$number_file"
    export DISPLAY=:$number
}

# Whether the Xvfb we started still runs.
companion_display_alive() {
    [ -z "$companion_started_xvfb" ] && return 0
    kill -0 "$companion_started_xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ]
}

# Starts Xvfb when no display is set.
companion_ensure_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    companion_start_display
}

# Installs the built package silently, in English, with the simulated camera. A tray program
# that runs in the prefix is closed by the setup program itself.
companion_install_package() {
    wine "$COMPANION_ROOT/build/win32/packaging/VelmoraPCCameraSetup.exe" /S /LANGUAGE=en /TOOLS
}

# Starts the tray program the way a logon does (Wine starts no Run entries itself): the
# command of its logon entry, as the setup program wrote it, from the system folder. Sets
# companion_tray_pid.
companion_tray_pid=""
companion_start_tray_at_logon() {
    local logon
    logon=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v Dormak |
        tr -d '\r' | sed -n 's/^ *Dormak *REG_SZ *"\(.*\)"$/\1/p')
    if [ -z "$logon" ]; then
        echo "wine-env: the setup program wrote no logon entry" >&2
        return 1
    fi
    (cd "$WINEPREFIX/drive_c/windows/system32" && exec wine "$logon") &
    companion_tray_pid=$!
}

# Ends every Windows process of our prefix, and the Xvfb we started.
companion_stop() {
    wineserver -k >/dev/null 2>&1 || true
    if [ -n "$companion_started_xvfb" ]; then
        kill "$companion_started_xvfb" 2>/dev/null || true
        wait "$companion_started_xvfb" 2>/dev/null || true
        companion_started_xvfb=""
    fi
}
