# Sourced by the Wine scripts: the project's Wine prefix and an X display for it. Stops only
# what it started itself. COMPANION_WINEARCH=win64 selects a 64-bit prefix, where our 32-bit
# programs run as on 64-bit Windows (WoW64: syswow64, "Program Files (x86)", the registry's
# 32-bit view under Wow6432Node); without it the prefix is 32-bit.

COMPANION_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case ${COMPANION_WINEARCH:-win32} in
win32) companion_default_prefix=$COMPANION_ROOT/build/win32/wineprefix ;;
win64) companion_default_prefix=$COMPANION_ROOT/build/win32/wineprefix64 ;;
*)
    echo "wine-env: COMPANION_WINEARCH must be win32 or win64, not $COMPANION_WINEARCH" >&2
    return 2 2>/dev/null || exit 2
    ;;
esac
# The screen's dots per inch (Wine's LogPixels); each other than 96 has a prefix of its own.
COMPANION_DPI=${COMPANION_DPI:-96}
companion_dpi_suffix=""
[ "$COMPANION_DPI" = 96 ] || companion_dpi_suffix=-dpi$COMPANION_DPI
export WINEPREFIX=${COMPANION_WINEPREFIX:-$companion_default_prefix$companion_dpi_suffix}
export WINEARCH=${COMPANION_WINEARCH:-win32}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers; no menu entries or file associations on the Unix desktop.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

companion_started_xvfb=""

# Made once and reused; a stamp marks a prefix whose set-up finished.
companion_ensure_prefix() {
    local stamp=$WINEPREFIX/.companion-ready
    [ -f "$stamp" ] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        [ -f "$stamp" ] && exit 0
        rm -rf "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1 || exit 1
        # Without a window manager every hide of a captioned window waits 2 s unless Wine
        # manages no window itself; a crash must not open a dialog that blocks forever.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || exit 1
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            >/dev/null 2>&1 || exit 1
        # Read by each program as it starts, before the fonts' LogPixels it falls back to.
        if [ "$COMPANION_DPI" != 96 ]; then
            wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
                /d "$COMPANION_DPI" /f >/dev/null 2>&1 || exit 1
        fi
        wineserver -w
        touch "$stamp"
    ) 9>"$WINEPREFIX.lock"
}

# Starts Xvfb on a free display when none is set.
companion_ensure_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    local n=90
    while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do
        n=$((n + 1))
    done
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    companion_started_xvfb=$!
    local tries=0
    while [ ! -e /tmp/.X11-unix/X$n ]; do
        if ! kill -0 "$companion_started_xvfb" 2>/dev/null || [ $tries -ge 100 ]; then
            echo "wine-env: Xvfb did not start" >&2
            return 1
        fi
        sleep 0.1
        tries=$((tries + 1))
    done
    export DISPLAY=:$n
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
