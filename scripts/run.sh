#!/usr/bin/env bash
# The main job: the whole system under Wine with the simulated camera. The tray program
# Dormak.exe starts beside PHOVU.EXE, finds the camera, takes a snapshot from its menu command,
# the camera writes snap.dat, and the viewer shows it; a screenshot of the viewer is saved.
# Without a display everything runs on a private Xvfb and is stopped after the screenshot;
# with one, it stays until the tray program is closed (its menu's Exit).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/win32" -DCMAKE_BUILD_TYPE=Release \
    --toolchain "$root/cmake/mingw32.cmake" >/dev/null
cmake --build "$root/build/win32" -j"$(nproc)" \
    --target PHOVU Dormak simcam simcam_filter qltmon windowshot traycmd >/dev/null
win=$root/build/win32

. "$root/scripts/wine-env.sh"
companion_ensure_prefix || { echo "run: cannot make the Wine prefix $WINEPREFIX" >&2; exit 1; }
had_display=${DISPLAY:-}
companion_ensure_display || exit 1
trap 'companion_stop' EXIT

# The installation: the tray program with the viewer beside it, the language file in the
# system directory, the tray icon switched on, the simulated camera plugged in.
out=$root/build/out
bin=$out/bin
mkdir -p "$bin"
cp "$win/tray/Dormak.exe" "$win/viewer/PHOVU.EXE" "$bin/"
cp "$root/tray/resources/english/KVID96.ini" "$WINEPREFIX/drive_c/windows/system32/KVID96.ini"
rm -f "$WINEPREFIX/drive_c/windows/snap.dat"
wine reg add 'HKLM\SOFTWARE\Velmora\KORVID96\Current' /v Dormak /t REG_DWORD /d 1 /f >/dev/null
wine "$win/tools/simcam/simcam.exe" register >/dev/null
wine "$win/tools/simcam/simcam.exe" plug >/dev/null

shot=$out/phovu.png
rm -f "$shot"
(cd "$bin" && exec wine Dormak.exe) &
tray=$!
# Give the first status tick time to open the camera, then choose "640x480" (command
# 32760 + 4) as the tray menu would.
sleep 3
wine "$win/tools/traycmd/traycmd.exe" "Velmora System Tray" 32764 20000
timeout 60 wine "$win/tests/e2e/windowshot.exe" "snap.dat - PHOVU" "Z:$shot" 30000
echo "The tray program took a snapshot; the viewer's window is in $shot"
if [ -n "$had_display" ]; then
    echo "Dormak and PHOVU are running on $had_display; choose Exit in the tray menu to end."
    wait "$tray" || true
fi
