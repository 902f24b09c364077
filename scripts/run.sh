#!/usr/bin/env bash
# The main job: decodes the repository's sample snapshot with snaptool into a BMP file.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" host -DCOMPANION_TESTS=OFF
mkdir -p "$root/build/out"
"$root/build/host/tools/snaptool/snaptool" info "$root/samples/snap.dat"
"$root/build/host/tools/snaptool/snaptool" decode "$root/samples/snap.dat" "$root/build/out/snap.bmp"
echo "The decoded picture is $root/build/out/snap.bmp"
