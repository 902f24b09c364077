#!/usr/bin/env bash
# Makes the README's pictures again from the real programs: the package is installed with the
# simulated camera into a prefix of its own, in a Wine desktop with a taskbar, and the tray
# menu is opened with the mouse on the notification-area icon, as a user would. Saves into
# docs/: the setup program's first page, the tray menu, its two submenus, the countdown popup,
# the viewer with a snapshot zoomed and turned, and the live preview of another webcam.
# Without a display everything runs on a private Xvfb. A tool, not a test: look at the
# pictures before committing them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" xdotool imagemagick
COMPANION_BUILD_TARGETS="installer windowshot traycmd" "$root/scripts/build.sh" win32 >/dev/null
win=$root/build/win32
docs=$root/docs
work=$root/build/shots
mkdir -p "$docs" "$work"

# A fresh prefix every time: the simulated camera keeps the self-timer mode in the registry,
# and the pictures must not depend on an earlier run.
export COMPANION_WINEPREFIX=$root/build/shots-prefix
. "$root/scripts/wine-env.sh"
wineserver -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
companion_ensure_prefix || { echo "screenshots: cannot make the Wine prefix $WINEPREFIX" >&2; exit 1; }
companion_ensure_display || exit 1
trap 'companion_stop' EXIT

fail() {
    echo "screenshots: $*" >&2
    exit 1
}

# Every program of the prefix runs in one virtual desktop; Wine draws a taskbar with the
# notification area only for the desktop named "shell".
desk_w=1024 desk_h=768
desktop_size=${desk_w}x$desk_h
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d $desktop_size /f >/dev/null
wine explorer /desktop=shell,$desktop_size >/dev/null 2>&1 &
desk=$(timeout 30 xdotool search --sync --name '^shell - Wine desktop$' | head -n 1) ||
    fail "the Wine desktop did not open"

traycmd() {
    wine "$win/tools/traycmd/traycmd.exe" "$@"
}
simcam() {
    wine 'C:\Program Files\Velmora\PC Camera\Tools\simcam.exe' "$@" | tr -d '\r'
}

# The whole desktop as the screen shows it, menus included (they are windows of their own).
capture() {
    import -window "$desk" "$1" 2>/dev/null
}

# The box WxH+X+Y around every pixel that differs between two captures ("" when none does).
changed_box() {
    local box
    box=$(convert "$1" "$2" -compose difference -composite -fuzz 2% -format '%@' info: 2>/dev/null)
    case $box in 0x0*) echo "" ;; *) echo "$box" ;; esac
}
read_box() { # BOX: sets box_w, box_h, box_x, box_y
    [[ $1 =~ ^([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)$ ]] || fail "no box in '$1'"
    box_w=${BASH_REMATCH[1]} box_h=${BASH_REMATCH[2]}
    box_x=${BASH_REMATCH[3]} box_y=${BASH_REMATCH[4]}
}

# Saves a part of a capture, or a window picture, as a small PNG of docs/ and says so.
save() { # SOURCE NAME [GEOMETRY]
    local out=$docs/$2
    convert "$1" ${3:+-crop "$3" +repage} -strip -define png:compression-level=9 "$out"
    echo "screenshots: saved ${out#"$root"/} ($(identify -format '%wx%h' "$out"))"
}

# The middle rows of a menu's text items, from the top (separators are left out): the menu's
# inside is scaled to one column, and every run of rows with ink of at least 3 rows is an item.
menu_item_rows() { # CAPTURE BOX
    read_box "$2"
    convert "$1" -crop "$((box_w - 8))x$((box_h - 6))+$((box_x + 4))+$((box_y + 3))" +repage \
        -colorspace gray -scale "1x$((box_h - 6))!" -depth 8 txt:- |
        awk -v top=$((box_y + 3)) -F '[,:]' '
            NR > 1 {
                match($0, /gray\([0-9.]+\)/)
                ink = substr($0, RSTART + 5, RLENGTH - 6) < 250
                if (ink && start < 0) start = $2
                if (!ink && start >= 0) { if ($2 - start >= 3) print top + int((start + $2) / 2); start = -1 }
            }
            BEGIN { start = -1 }'
}

# 1. The setup program's first page: the language choice. Cancelling it ends the setup.
wine "$win/packaging/VelmoraPCCameraSetup.exe" >/dev/null 2>&1 &
setup=$!
timeout 60 wine "$win/tests/e2e/windowshot.exe" "Installer Language" "Z:$work/setup.png" 30000 \
    >/dev/null || fail "the setup program showed no language choice"
save "$work/setup.png" setup-language.png
traycmd "Installer Language" 2 10000
timeout 30 tail --pid=$setup -f /dev/null || fail "the setup program did not end on Cancel"

# 2. The installation, and the tray program as at logon. The camera is open once the tray
# program polls its snapshot button; the icon's place is what changed on the desktop.
companion_install_package
capture "$work/empty.png"
companion_start_tray_at_logon || exit 1
for _ in $(seq 60); do
    simcam log | grep -q '^set 14 ' && break
    sleep 0.5
done
simcam log | grep -q '^set 14 ' || fail "the tray program did not open the simulated camera"
sleep 1.5
capture "$work/icon.png"
icon=$(changed_box "$work/empty.png" "$work/icon.png")
[ -n "$icon" ] || fail "no tray icon appeared"
read_box "$icon"
icon_x=$((box_x + box_w / 2)) icon_y=$((box_y + box_h / 2))

# The self-timer on first, so that the snapshot submenu shows it ticked and the snapshot
# below counts down.
traycmd "Velmora System Tray" 32778 10000
sleep 0.5

margin=12
crop_from() { # BOX of everything that changed: up to the desktop's right and bottom edges
    read_box "$1"
    local x=$((box_x - margin)) y=$((box_y - margin))
    echo "$((desk_w - x))x$((desk_h - y))+$x+$y"
}
point() { # X Y [BUTTON]: the mouse there, and a click when a button is named
    xdotool mousemove --window "$desk" "$1" "$2" ${3:+click "$3"}
    sleep 1
}

# 3. The tray menu: a right-click on the icon, as the user opens it. Sets menu_box, menu_x,
# menu_w and menu_rows.
open_menu() {
    point $icon_x $icon_y 3
    capture "$work/menu.png"
    menu_box=$(changed_box "$work/icon.png" "$work/menu.png")
    [ -n "$menu_box" ] || fail "the tray menu did not open"
    read_box "$menu_box"
    menu_x=$box_x menu_w=$box_w
    mapfile -t menu_rows < <(menu_item_rows "$work/menu.png" "$menu_box")
    # "KORVID Tray", the capture filter, the effects, the snapshot, quick launch, exit.
    [ ${#menu_rows[@]} -eq 6 ] ||
        fail "the tray menu has ${#menu_rows[@]} items, not the 6 of a present camera"
}

# A submenu opens when the mouse rests on its item; it stands left of the menu. Saves the
# picture as NAME and sets sub_x, sub_w and sub_rows.
open_submenu() { # ROW NAME
    point $((menu_x + menu_w / 2)) "$1"
    capture "$work/$2"
    local all sub
    all=$(changed_box "$work/icon.png" "$work/$2")
    convert "$work/icon.png" -crop "${menu_x}x$desk_h+0+0" +repage "$work/left-before.png"
    convert "$work/$2" -crop "${menu_x}x$desk_h+0+0" +repage "$work/left-after.png"
    sub=$(changed_box "$work/left-before.png" "$work/left-after.png")
    [ -n "$sub" ] || fail "no submenu opened for $2"
    read_box "$sub"
    sub_x=$box_x sub_w=$box_w
    mapfile -t sub_rows < <(menu_item_rows "$work/$2" "$sub")
    save "$work/$2" "$2" "$(crop_from "$all")"
}
choose() { # ROW of the open submenu
    point $((sub_x + sub_w / 2)) "$1" 1
}

open_menu
save "$work/menu.png" tray-menu.png "$(crop_from "$menu_box")"
# "Classic Frame" follows the 21 effects: the camera draws it round the snapshot.
open_submenu "${menu_rows[2]}" tray-effects.png
[ ${#sub_rows[@]} -eq 32 ] || fail "the effects submenu has ${#sub_rows[@]} items, not 32"
choose "${sub_rows[21]}"

# 4. The countdown: "320x240" chosen with the self-timer on. The popup stands at the desktop's
# top-left corner and changes its digit every second.
open_menu
open_submenu "${menu_rows[3]}" tray-snapshot.png
# The self-timer item, then "160x120", "176x144", "320x240", ...
[ ${#sub_rows[@]} -ge 4 ] || fail "the snapshot submenu lists no resolutions"
choose "${sub_rows[3]}"
sleep 1.5
capture "$work/countdown.png"
popup=$(changed_box "$work/icon.png" "$work/countdown.png")
[ -n "$popup" ] || fail "no countdown appeared"
read_box "$popup"
if [ "$box_x" -ne 0 ] || [ "$box_y" -ne 0 ]; then
    fail "the countdown is not at the top-left corner"
fi
save "$work/countdown.png" countdown.png 232x176+0+0

# 5. The viewer opens with the snapshot when the countdown ends. Turned by 90 degrees through
# its own menu command, it fits its frame to the turned picture; then, as a user would, the
# frame is moved to the top-left corner and widened by its corner to the size that shows the
# picture whole at 200 %, and the view zoomed in once.
viewer="snap.dat - PHOVU"
frame_rect() { # sets box_w, box_h, box_x, box_y from what windowshot says of the frame
    local said
    said=$(timeout 60 wine "$win/tests/e2e/windowshot.exe" "$viewer" "Z:$work/$1" 30000) ||
        fail "no picture of the viewer"
    [[ $said =~ ([0-9]+)\ x\ ([0-9]+)\ at\ \((-?[0-9]+),\ (-?[0-9]+)\) ]] ||
        fail "windowshot said '$said'"
    box_w=${BASH_REMATCH[1]} box_h=${BASH_REMATCH[2]}
    box_x=${BASH_REMATCH[3]} box_y=${BASH_REMATCH[4]}
}
drag() { # FROM_X FROM_Y TO_X TO_Y with the left button
    xdotool mousemove --window "$desk" "$1" "$2" mousedown 1
    sleep 0.3
    xdotool mousemove --window "$desk" $((($1 + $3) / 2)) $((($2 + $4) / 2))
    sleep 0.3
    xdotool mousemove --window "$desk" "$3" "$4"
    sleep 0.3
    xdotool mouseup 1
    sleep 0.5
}
frame_rect viewer-opened.png
traycmd "$viewer" 32776
sleep 1
frame_rect viewer-turned.png
drag $((box_x + box_w / 2)) $((box_y + 8)) $((box_w / 2 + 4)) 12
frame_rect viewer-moved.png
# The frame of a 480 x 640 picture: 13 pixels wider and 85 higher than the picture.
drag $((box_x + box_w - 2)) $((box_y + box_h - 2)) $((box_x + 493 - 2)) $((box_y + 725 - 2))
traycmd "$viewer" 32772
sleep 1
frame_rect viewer.png
save "$work/viewer.png" viewer.png

# 6. The live preview with any other webcam: the simulated plain device in place of the
# camera, "Use Any Webcam" on, the classic frame drawn round its moving picture in software.
traycmd "$viewer" 57665 >/dev/null 2>&1 || true # the viewer's End
wine reg add 'HKCU\SOFTWARE\Velmora\KORVID96\Current' /v AnyWebcam /t REG_DWORD /d 1 /f >/dev/null
simcam register --no-control >/dev/null
simcam unplug >/dev/null # the device change makes the tray program take the webcam
sleep 2
traycmd "Velmora System Tray" 32732 10000 # "Classic Frame", kept for the webcam
traycmd "Velmora System Tray" 32787 10000 # "Live Preview..."
sleep 3
timeout 60 wine "$win/tests/e2e/windowshot.exe" "Live Preview" "Z:$work/preview.png" 30000 \
    >/dev/null || fail "no live preview window"
save "$work/preview.png" tray-preview.png
