#!/usr/bin/env bash
# Configures and builds one of the builds: host (native, sanitized), win32 (MinGW, for Wine)
# or fuzz (clang, libFuzzer). Usage: scripts/build.sh host|win32|fuzz [cmake options...]
# COMPANION_BUILD_TARGETS, when set, names the targets to build instead of all of them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
kind=$1
shift
jobs=$(nproc)
# Ninja keeps every processor busy where make's nested makefiles wait on each other; a tree
# configured earlier keeps the generator it was made with.
generator=()
if [ ! -f "$root/build/$kind/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
case $kind in
host)
    cmake -S "$root" -B "$root/build/host" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "$@" >/dev/null ;;
win32)
    cmake -S "$root" -B "$root/build/win32" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        --toolchain "$root/cmake/mingw32.cmake" "$@" >/dev/null ;;
fuzz)
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" "${generator[@]}" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOMPANION_TESTS=OFF -DCOMPANION_FUZZERS=ON "$@" >/dev/null ;;
bench)
    cmake -S "$root" -B "$root/build/bench" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCOMPANION_SANITIZE=OFF -DCOMPANION_TESTS=OFF -DCOMPANION_BENCHMARKS=ON "$@" >/dev/null ;;
*)
    echo "usage: $0 host|win32|fuzz|bench" >&2
    exit 64 ;;
esac
targets=()
[ -z "${COMPANION_BUILD_TARGETS:-}" ] || read -ra targets <<<"--target $COMPANION_BUILD_TARGETS"
cmake --build "$root/build/$kind" -j"$jobs" "${targets[@]}"
