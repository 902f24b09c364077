#!/usr/bin/env bash
# Every test: the native unit tests under ASan and UBSan, a short run of each fuzz target, and
# the same unit tests and the Windows tests cross-built and run under Wine, the NAME_win64
# runs in 64-bit prefixes among them.
#
# The three builds run at once, and the Wine prefix templates boot beside them; the native
# tests and the fuzz runs go on beside the Windows tests, which run in parallel Wine sessions
# (scripts/wine-ctest.sh). The Windows side comes first wherever the machine is short of
# processors: the rest runs at a lower priority. Each part's output is kept in build/logs/;
# the Windows tests' output shows as it comes, the others' when they end.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" || exit 1
logs=$root/build/logs
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.status
start=$(date +%s)
elapsed() { echo "$(($(date +%s) - start)) s"; }

# PART LOG COMMAND...: runs COMMAND in the background into build/logs/LOG.log; its exit code
# lands in LOG.status.
part() {
    local log=$1
    shift
    (
        "$@" >"$logs/$log.log" 2>&1
        echo $? >"$logs/$log.status"
    ) &
}
status_of() { cat "$logs/$1.status" 2>/dev/null || echo 1; }

host_part() {
    nice -n 10 "$root/scripts/build.sh" host &&
        nice -n 10 ctest --test-dir "$root/build/host" --output-on-failure -j"$(nproc)"
}
fuzz_part() {
    nice -n 10 "$root/scripts/build.sh" fuzz &&
        nice -n 10 ctest --test-dir "$root/build/fuzz" --output-on-failure -j2
}
part host host_part
host_pid=$!
part fuzz fuzz_part
fuzz_pid=$!
part templates "$root/scripts/wine-templates.sh"
templates_pid=$!
part win32-build "$root/scripts/build.sh" win32
win32_build_pid=$!

wait $win32_build_pid
if [ "$(status_of win32-build)" -ne 0 ]; then
    cat "$logs/win32-build.log"
    echo "test: the Windows build failed ($(elapsed))"
else
    echo "test: Windows build done ($(elapsed))"
fi
wait $templates_pid
if [ "$(status_of templates)" -ne 0 ]; then
    cat "$logs/templates.log"
    echo "test: the Wine prefix templates could not be made ($(elapsed))"
fi

windows=1
if [ "$(status_of win32-build)" -eq 0 ] && [ "$(status_of templates)" -eq 0 ]; then
    echo "test: Windows tests ($(elapsed))"
    "$root/scripts/wine-ctest.sh" 2>&1 | tee "$logs/windows.log"
    windows=${PIPESTATUS[0]}
fi
echo "test: Windows tests done ($(elapsed))"

wait $host_pid $fuzz_pid
for name in host fuzz; do
    if [ "$(status_of $name)" -ne 0 ]; then
        echo "test: the $name build or tests failed; build/logs/$name.log:"
        cat "$logs/$name.log"
    fi
done

# One line for the three ctest runs: entries passed and failed, and the total.
passed=0 failed=0 summary=""
for name in host fuzz windows; do
    line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/$name.log" 2>/dev/null | tail -n 1)
    if [ -z "$line" ]; then
        summary="$summary $name: did not run;"
        failed=$((failed + 1))
        continue
    fi
    summary="$summary $name: $line;"
    read -r failures total < <(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/')
    passed=$((passed + total - failures))
    failed=$((failed + failures))
done
echo "test:${summary%;} ($(elapsed) in all)"
rc=0
for name in host fuzz; do [ "$(status_of $name)" -eq 0 ] || rc=1; done
[ "$windows" -eq 0 ] || rc=1
[ $rc -eq 0 ] || [ $failed -gt 0 ] || failed=1
echo "tests: $passed passed, $failed failed"
exit $rc
