#!/usr/bin/env bash
# The main job: the whole system under Wine with the simulated camera. The setup program
# installs the package silently (with the simulated camera) into a prefix of its own, the
# tray program starts from its logon entry, finds the camera, takes a snapshot from its menu
# command, the camera writes snap.dat, and the installed viewer shows it; a screenshot of the
# viewer is saved. Without a display everything runs on a private Xvfb and is stopped after
# the screenshot; with one, it stays until the tray program is closed (its menu's Exit).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
COMPANION_BUILD_TARGETS="installer windowshot traycmd" "$root/scripts/build.sh" win32 >/dev/null
win=$root/build/win32

# COMPANION_WINEARCH=win64: the same in a 64-bit prefix, as on 64-bit Windows.
run_prefix=$root/build/run-prefix
[ "${COMPANION_WINEARCH:-win32}" = win64 ] && run_prefix=$root/build/run-prefix64
export COMPANION_WINEPREFIX=${COMPANION_WINEPREFIX:-$run_prefix}
. "$root/scripts/wine-env.sh"
companion_ensure_prefix || { echo "run: cannot make the Wine prefix $WINEPREFIX" >&2; exit 1; }
had_display=${DISPLAY:-}
companion_ensure_display || exit 1
trap 'companion_stop' EXIT

companion_install_package
rm -f "$WINEPREFIX/drive_c/windows/snap.dat"

out=$root/build/out
mkdir -p "$out"
shot=$out/phovu.png
rm -f "$shot"
companion_start_tray_at_logon || exit 1
# The first status tick opens the camera; then choose "640x480" (command 32760 + 4) as the
# tray menu would.
sleep 3
wine "$win/tools/traycmd/traycmd.exe" "Velmora System Tray" 32764 20000
timeout 60 wine "$win/tests/e2e/windowshot.exe" "snap.dat - PHOVU" "Z:$shot" 30000
echo "The tray program took a snapshot; the viewer's window is in $shot"
if [ -n "$had_display" ]; then
    echo "Dormak and PHOVU are running on $had_display; choose Exit in the tray menu to end."
    wait "$companion_tray_pid" || true
fi
