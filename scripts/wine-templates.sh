#!/usr/bin/env bash
# Makes the Wine prefix templates the tests start from, each once (scripts/wine-env.sh): the
# 32-bit and the 64-bit one booted at the same time, then the 32-bit one's copies at 144 and
# 192 dots per inch and under code page 950. A template already made is kept.
#   scripts/wine-templates.sh [KIND...]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-env.sh"

make_kinds() {
    local kind pids=() failed=0
    for kind in "$@"; do
        (
            case $kind in *-cp950) export COMPANION_CODEPAGE=950 ;; esac
            . "$root/scripts/wine-env.sh"
            companion_ensure_template "$kind" || {
                echo "wine-templates: cannot make the template $kind" >&2
                exit 1
            }
        ) &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    return $failed
}

if [ $# -gt 0 ]; then
    make_kinds "$@"
    exit
fi
make_kinds win32 win64 && make_kinds win32-dpi144 win32-dpi192 win32-cp950
