#!/usr/bin/env bash
# Runs a command (ctest, a program) with the project's Wine prefix and a display ready, then
# stops the Windows processes and the Xvfb that it started.
set -u
. "$(dirname "$0")/wine-env.sh"

companion_ensure_prefix || { echo "wine-session: cannot make the Wine prefix $WINEPREFIX" >&2; exit 125; }
companion_ensure_display || exit 125
trap 'companion_stop' EXIT
trap 'exit 143' INT TERM HUP
"$@"
