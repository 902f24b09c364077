#!/usr/bin/env bash
# The main job: PHOVU.EXE shows the repository's sample snapshot, as it does when the camera
# has written snap.dat into the Windows directory; a screenshot of its window is saved. Without
# a display the viewer runs on a private Xvfb and is closed after the screenshot; with one it
# stays until the user closes it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/win32" -DCMAKE_BUILD_TYPE=Release \
    --toolchain "$root/cmake/mingw32.cmake" >/dev/null
cmake --build "$root/build/win32" -j"$(nproc)" --target PHOVU windowshot >/dev/null

. "$root/scripts/wine-env.sh"
companion_ensure_prefix || { echo "run: cannot make the Wine prefix $WINEPREFIX" >&2; exit 1; }
had_display=${DISPLAY:-}
companion_ensure_display || exit 1
trap 'companion_stop' EXIT

mkdir -p "$root/build/out"
shot=$root/build/out/phovu.png
rm -f "$shot"
cp "$root/samples/snap.dat" "$WINEPREFIX/drive_c/windows/snap.dat"
wine "$root/build/win32/viewer/PHOVU.EXE" &
viewer=$!
timeout 60 wine "$root/build/win32/tests/e2e/windowshot.exe" "snap.dat - PHOVU" "Z:$shot" 30000
if [ -e "$WINEPREFIX/drive_c/windows/snap.dat" ]; then
    echo "run: the viewer did not take the snapshot file" >&2
fi
echo "The viewer's window is in $shot"
if [ -n "$had_display" ]; then
    echo "PHOVU is open on $had_display; close it to end."
    wait "$viewer" || true
fi
