#!/usr/bin/env bash
# The Wine scripts the parallel test run stands on, tried as the run uses them and as it can
# go wrong: a program's output and exit code through winerun, a background Windows process
# that keeps the output open, a session's prefix and record after a pass and a failure, a
# display that ends during a run, a timeout, an interrupt, prefix copies that share nothing
# writable with their template, and templates made at once by two runs or left half-made.
#   tests/scripts/WineScriptsTest.sh
set -u
# Each case says for itself whether it runs in a session, whatever session runs this script.
unset CTEST_RESOURCE_GROUP_0_WINE DISPLAY
root=$(cd "$(dirname "$0")/../.." && pwd)
winerun=$root/scripts/winerun
tree=${COMPANION_WINE_TREE:-$root/build/win32}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wine-scripts-test.XXXXXX")
passed=0 failed=0
current=""

cleanup() {
    for prefix in "$tree"/sessions/scripts-test-*/prefix "$scratch"/tree/prefix-templates/*/; do
        [ -d "$prefix" ] && WINEPREFIX=${prefix%/} wineserver -k >/dev/null 2>&1 &&
            WINEPREFIX=${prefix%/} wineserver -w >/dev/null 2>&1
    done
    rm -rf "$scratch" "$tree"/sessions/scripts-test-* "$tree"/failed-prefixes/scripts-test-* \
        "$tree"/artifacts/scripts-test-*
    rmdir "$tree/failed-prefixes" 2>/dev/null
}
trap cleanup EXIT

check() { # DESCRIPTION COMMAND...: one expectation of the current case
    if "${@:2}"; then
        return 0
    fi
    echo "  FAIL: $current: $1" >&2
    case_ok=0
}
begin() {
    current=$1
    case_ok=1
    echo "[ RUN  ] $current"
}
end() {
    if [ $case_ok -eq 1 ]; then
        passed=$((passed + 1))
        echo "[  OK  ] $current"
    else
        failed=$((failed + 1))
        echo "[ FAIL ] $current"
    fi
}
# Runs winerun as an entry of session ID named NAME would.
in_session() { # ID NAME COMMAND...
    local id=$1 name=$2
    shift 2
    CTEST_RESOURCE_GROUP_0_WINE=id:$id,slots:1 COMPANION_TEST_NAME=$name "$@"
}
descendants() { # PID: every process below it
    local child
    for child in $(ps -o pid= --ppid "$1"); do
        echo "$child"
        descendants "$child"
    done
}
milliseconds() { echo $(($(date +%s%N) / 1000000)); }
contains() { grep -q -- "$2" "$1"; }
lacks() { ! grep -q -- "$2" "$1"; }

"$root/scripts/wine-templates.sh" win32 || { echo "no 32-bit template" >&2; exit 1; }

begin "the program's output, errors and exit code come through apart"
in_session scripts-test-1 scripts-test-output "$winerun" cmd /c \
    "echo to-the-output & echo to-the-errors 1>&2 & exit /b 3" \
    >"$scratch/out" 2>"$scratch/err"
rc=$?
check "exit code 3, not $rc" [ $rc -eq 3 ]
check "the output holds its line" contains "$scratch/out" to-the-output
check "the output holds no error" lacks "$scratch/out" to-the-errors
check "the errors hold theirs" contains "$scratch/err" to-the-errors
end

begin "a background process holding the output does not hold the run"
# As by hand, with a display given and a prefix of one's own, which the run leaves running.
(
    . "$root/scripts/wine-env.sh"
    companion_start_display || exit 1
    start=$(milliseconds)
    COMPANION_WINEPREFIX=$scratch/prefix "$winerun" cmd /c \
        "start /b ping -n 8 127.0.0.1 & echo launched" | cat >"$scratch/out"
    took=$(($(milliseconds) - start))
    pgrep -f '[p]ing.exe -n 8 127.0.0.1' >/dev/null
    still=$?
    WINEPREFIX=$scratch/prefix wineserver -k
    companion_stop
    echo "$took $still"
) >"$scratch/result"
read -r took still <"$scratch/result"
check "the reader got the program's line" contains "$scratch/out" launched
check "the background process was still running (the case holds)" [ "$still" = 0 ]
# ping -n 8 takes 7 s; a run that waited for it would take at least that.
check "the run took $took ms, not until the background process ended" [ "$took" -lt 5000 ]
end

begin "a session's run ends the processes its program left"
in_session scripts-test-2 scripts-test-background "$winerun" cmd /c \
    "start /b ping -n 8 127.0.0.1 & echo launched" >/dev/null
check "the background process was ended with the session" \
    bash -c "! pgrep -f '[p]ing.exe -n 8 127.0.0.1' >/dev/null"
end

begin "a passed run leaves no prefix and a record; a failed one keeps its prefix"
in_session scripts-test-3 scripts-test-pass "$winerun" cmd /c "exit /b 0" >/dev/null 2>&1
record=$tree/artifacts/scripts-test-pass/session.txt
check "the passed run's prefix is gone" [ ! -e "$tree/sessions/scripts-test-3/prefix" ]
check "its record names the session" contains "$record" '^session scripts-test-3$'
check "its record has the exit code" contains "$record" '^exit 0$'
in_session scripts-test-3 scripts-test-fail "$winerun" cmd /c "echo kept > C:\\mark.txt & exit /b 4" \
    >/dev/null 2>"$scratch/err"
kept=$tree/failed-prefixes/scripts-test-fail
check "the failed run's prefix is kept with what it wrote" [ -f "$kept/drive_c/mark.txt" ]
check "the failure says where" contains "$scratch/err" "kept in $kept"
check "its record points at the kept prefix" contains "$tree/artifacts/scripts-test-fail/session.txt" "^prefix $kept$"
check "and has the exit code" contains "$tree/artifacts/scripts-test-fail/session.txt" '^exit 4$'
end

begin "each run of a session starts from a fresh prefix"
in_session scripts-test-4 scripts-test-first "$winerun" cmd /c "echo x > C:\\leftover.txt & exit /b 4" \
    >/dev/null 2>&1
in_session scripts-test-4 scripts-test-second "$winerun" cmd /c \
    "if exist C:\\leftover.txt (exit /b 5) else (exit /b 0)" >/dev/null 2>&1
rc=$?
check "the second run saw nothing of the first (exit $rc)" [ $rc -eq 0 ]
end

begin "a display that ends during the run fails the run, even when Wine says 0"
in_session scripts-test-5 scripts-test-display "$winerun" cmd /c "ping -n 4 127.0.0.1 >nul" \
    >"$scratch/out" 2>"$scratch/err" &
run=$!
display=""
for _ in $(seq 100); do
    display=$(sed -n 's/.*display :\([0-9]*\).*/\1/p' "$scratch/out" 2>/dev/null | head -n 1)
    [ -n "$display" ] && break
    sleep 0.05
done
check "the run said its display" [ -n "$display" ]
xvfb=""
for pid in $(descendants $run); do
    [ "$(cat /proc/$pid/comm 2>/dev/null)" = Xvfb ] && xvfb=$pid
done
check "the run's own Xvfb was found" [ -n "$xvfb" ]
[ -n "$xvfb" ] && kill -KILL "$xvfb"
wait $run
rc=$?
check "the run failed (exit $rc)" [ $rc -ne 0 ]
check "and said the display ended" contains "$scratch/err" "ended during the run"
end

begin "a program past its time is stopped with the prefix's processes"
start=$(milliseconds)
COMPANION_WINE_TIMEOUT=2 in_session scripts-test-6 scripts-test-timeout "$winerun" \
    ping -n 30 127.0.0.1 >/dev/null 2>"$scratch/err"
rc=$?
took=$(($(milliseconds) - start))
check "exit code 124, not $rc" [ $rc -eq 124 ]
check "it said so" contains "$scratch/err" "timed out"
check "it took $took ms, far less than the program would" [ $took -lt 15000 ]
check "the program is gone" bash -c "! pgrep -f '[p]ing.exe -n 30 127.0.0.1' >/dev/null"
end

begin "an interrupted run ends its prefix's processes"
# As ctest stops an entry past its time: the signal goes to winerun itself.
CTEST_RESOURCE_GROUP_0_WINE=id:scripts-test-7,slots:1 COMPANION_TEST_NAME=scripts-test-interrupt \
    "$winerun" ping -n 30 127.0.0.1 >/dev/null 2>&1 &
run=$!
for _ in $(seq 100); do
    pgrep -f '[p]ing.exe -n 30 127.0.0.1' >/dev/null && break
    sleep 0.1
done
kill -TERM $run
wait $run
rc=$?
check "exit code 143, not $rc" [ $rc -eq 143 ]
for _ in $(seq 50); do
    pgrep -f '[p]ing.exe -n 30 127.0.0.1' >/dev/null || break
    sleep 0.1
done
check "the program is gone" bash -c "! pgrep -f '[p]ing.exe -n 30 127.0.0.1' >/dev/null"
end

begin "a prefix copy links the programs and copies what may be written"
(
    . "$root/scripts/wine-env.sh"
    template=$scratch/template
    mkdir -p "$template/drive_c/windows/system32"
    echo program >"$template/drive_c/windows/system32/a.dll"
    echo settings >"$template/user.reg"
    echo '[fonts]' >"$template/drive_c/windows/win.ini"
    echo stamp >"$template/.companion-ready"
    touch -d '1 minute ago' "$template/user.reg" "$template/drive_c/windows/win.ini" \
        "$template/drive_c/windows/system32/a.dll"
    companion_copy_prefix "$template" "$scratch/copy" || exit 1
    inode() { stat -c %i "$1"; }
    [ "$(inode "$template/drive_c/windows/system32/a.dll")" = \
        "$(inode "$scratch/copy/drive_c/windows/system32/a.dll")" ] || { echo "  the program is not linked" >&2; exit 1; }
    echo changed >"$scratch/copy/user.reg"
    echo changed >"$scratch/copy/drive_c/windows/win.ini"
    [ "$(cat "$template/user.reg")" = settings ] || { echo "  the registry reached the template" >&2; exit 1; }
    [ "$(cat "$template/drive_c/windows/win.ini")" = '[fonts]' ] || { echo "  win.ini reached the template" >&2; exit 1; }
    [ ! -e "$scratch/copy.partial" ] || { echo "  a partial copy is left" >&2; exit 1; }
    companion_template_untouched "$template" >/dev/null || { echo "  untouched template reported" >&2; exit 1; }
    echo patched >>"$scratch/copy/drive_c/windows/system32/a.dll"
    changed=$(companion_template_untouched "$template") && { echo "  a write through a link went unseen" >&2; exit 1; }
    [[ $changed == *system32/a.dll* ]] || { echo "  the changed file is not named: $changed" >&2; exit 1; }
)
check "the copy behaves" [ $? -eq 0 ]
end

begin "two runs needing the same template at once make it once; a half-made one is made again"
(
    export COMPANION_WINE_TREE=$scratch/tree
    . "$root/scripts/wine-env.sh"
    mkdir -p "$COMPANION_WINE_TREE/prefix-templates"
    companion_copy_prefix "$tree/prefix-templates/win32" "$COMPANION_WINE_TREE/prefix-templates/win32" || exit 1
    # Interrupted while it is being made: no stamp, so the next run makes it again.
    (companion_ensure_template win32-dpi144) &
    maker=$!
    sleep 0.3
    kill -KILL $maker 2>/dev/null
    wait $maker 2>/dev/null
    WINEPREFIX=$COMPANION_WINE_TREE/prefix-templates/win32-dpi144 wineserver -k >/dev/null 2>&1
    (companion_ensure_template win32-dpi144) &
    first=$!
    (companion_ensure_template win32-dpi144) &
    second=$!
    wait $first || { echo "  the first run failed" >&2; exit 1; }
    wait $second || { echo "  the second run failed" >&2; exit 1; }
    grep -q '"LogPixels"=dword:00000090' "$COMPANION_WINE_TREE/prefix-templates/win32-dpi144/user.reg" ||
        { echo "  the template has not 144 dots per inch" >&2; exit 1; }
    [ "$(cat "$COMPANION_WINE_TREE/prefix-templates/win32-dpi144/.companion-ready")" = "$(companion_wine_identity)" ] ||
        { echo "  the template has no stamp" >&2; exit 1; }
)
check "the template is whole" [ $? -eq 0 ]
end

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
