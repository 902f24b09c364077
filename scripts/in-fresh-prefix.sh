#!/usr/bin/env bash
# Runs one Windows program in a Wine prefix made new for it: PREFIX is removed first, made
# afresh, its Windows processes are stopped at the end, and it is removed again after a run
# that passed (a failed run leaves it for a look). In a Wine session of the parallel test run
# every prefix is made new for its entry already, in the session's folder: PREFIX is unused.
#   scripts/in-fresh-prefix.sh PREFIX PROGRAM [ARGUMENTS...]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$1
shift
case $prefix in
/*) ;;
*) echo "in-fresh-prefix: PREFIX must be an absolute path" >&2; exit 2 ;;
esac
[ -n "${CTEST_RESOURCE_GROUP_0_WINE:-}" ] && exec "$root/scripts/winerun" "$@"
WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
rm -rf "$prefix" "$prefix.lock"
COMPANION_WINEPREFIX=$prefix "$root/scripts/winerun" "$@"
rc=$?
WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
[ $rc -eq 0 ] && rm -rf "$prefix" "$prefix.lock"
exit $rc
