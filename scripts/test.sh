#!/usr/bin/env bash
# Every test: the native unit tests under ASan and UBSan, the same tests and the Windows
# tests cross-built and run under Wine, and a short run of each fuzz target. The Windows
# ctest includes the NAME_win64 runs, each in a Wine session of its own in the 64-bit prefix.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

"$root/scripts/build.sh" host
ctest --test-dir "$root/build/host" --output-on-failure -j"$(nproc)"

"$root/scripts/build.sh" fuzz
ctest --test-dir "$root/build/fuzz" --output-on-failure

"$root/scripts/build.sh" win32
"$root/scripts/wine-session.sh" ctest --test-dir "$root/build/win32" --output-on-failure
