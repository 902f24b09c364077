#!/usr/bin/env bash
# Runs the Windows ctest (build/win32) in parallel Wine sessions: every entry takes one of
# COMPANION_WINE_SESSIONS sessions (ctest's resource "wine"; by default as many as the
# machine has processors, at least 4 and at most 12: a session mostly waits, on the
# self-timer, the poll period and the windows of other processes), and in it a prefix of its kind copied from a
# template just for it, and an X display of its own (scripts/winerun). Arguments go to ctest
# (-R NAME for some entries). Afterwards each failed entry is named with its session, log
# and screenshots.
#   scripts/wine-ctest.sh [CTEST OPTIONS...]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-env.sh"
tree=$COMPANION_WINE_TREE

sessions=${COMPANION_WINE_SESSIONS:-}
if [ -z "$sessions" ]; then
    sessions=$(nproc)
    [ "$sessions" -lt 4 ] && sessions=4
    [ "$sessions" -gt 12 ] && sessions=12
fi

# The templates every kind of entry starts from (made once; scripts/test.sh makes them while
# the programs build).
"$root/scripts/wine-templates.sh" || exit 1

# What an interrupted run may have left: its sessions' Windows processes and prefixes.
for prefix in "$tree"/sessions/*/prefix; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
done
rm -rf "$tree/sessions"
mkdir -p "$tree/sessions"

spec=$tree/sessions/resources.json
{
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"wine": ['
    for ((id = 0; id < sessions; id++)); do
        [ $id -gt 0 ] && printf ', '
        printf '{"id": "%d", "slots": 1}' "$id"
    done
    printf ']}]}\n'
} >"$spec"

echo "wine-ctest: $sessions Wine sessions"
ctest --test-dir "$tree" --resource-spec-file "$spec" -j"$((sessions + 2))" --output-on-failure "$@"
rc=$?

failed=$tree/Testing/Temporary/LastTestsFailed.log
if [ $rc -ne 0 ] && [ -s "$failed" ]; then
    echo "wine-ctest: failed entries:"
    while IFS=: read -r _ name; do
        record=$tree/artifacts/$name/session.txt
        where="no session"
        [ -f "$record" ] && where="session $(sed -n 's/^session //p' "$record"), prefix kept in $(sed -n 's/^prefix //p' "$record")"
        echo "  $name: $where; screenshots in $tree/artifacts/$name; log in $tree/Testing/Temporary/LastTest.log"
    done <"$failed"
fi

# Nothing may have been written into a template through the links of its copies.
for template in "$tree"/prefix-templates/*/; do
    [ -d "$template" ] || continue
    if ! changed=$(companion_template_untouched "${template%/}"); then
        echo "wine-ctest: files of the template ${template%/} were changed during the run:" >&2
        echo "$changed" >&2
        echo "wine-ctest: the template is removed and will be made again" >&2
        rm -rf "${template%/}"
        rc=1
    fi
done
exit $rc
