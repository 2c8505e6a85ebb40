#!/usr/bin/env bash
# Runs one Windows test program under Wine, for CTest (the build's
# cross-compiling emulator):
#
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
#
# in the prefix's shared Wine session (see wine.sh), without any display, so
# nothing can wait on a window nobody sees (the widget tests use the
# offscreen platform), and for at most CAFELAYOUT_WINE_TIMEOUT seconds (100 by
# default), so a hang fails the test. The exit status is the program's.
#
# A failure is never silent: when the program fails, or Wine ends before the
# program printed anything (every test program prints its results), the last
# lines say with which status, after how long, and what Wine printed.
set -euo pipefail
(($# >= 2)) || { echo "usage: $0 PREFIX PROGRAM.exe [ARGS...]" >&2; exit 2; }
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "$0")/wine.sh"
fixed_addresses "$0" "$@"
prefix=$1
shift
unset DISPLAY WAYLAND_DISPLAY
use_wine_prefix "$prefix"
start_wine_session

output=$(mktemp)
limit=${CAFELAYOUT_WINE_TIMEOUT:-100}
started=$EPOCHREALTIME
# The program writes to a file, shown as it grows, rather than to a pipe: a
# Wine service it starts lives on in the session and would hold a pipe open.
timeout -k 10 "$limit" wine "$@" >"$output" 2>&1 &
wine_pid=$!
trap 'kill "$wine_pid" 2>/dev/null || true; rm -f "$output"' EXIT
tail -n +1 -s 0.1 --pid="$wine_pid" -f "$output"
status=0
wait "$wine_pid" || status=$?
# Wine's own lines: debug channels (with the thread's number once it has
# one) and the loader's messages.
wine_line='^(([0-9a-f]{4}:)?(err|warn|fixme|trace):|wine|Wine)'
program_printed=$(grep -cvE "$wine_line" "$output" || true)
if ((status == 0 && program_printed > 0)); then
    exit 0
fi

seconds=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
program=$(basename "$1")
{
    echo
    if ((status == 124 || status == 137)); then
        echo "wine-run.sh: $program did not end within $limit s and was stopped"
    elif ((program_printed == 0)); then
        echo "wine-run.sh: Wine ended with status $status after $seconds s before $program printed anything"
    else
        echo "wine-run.sh: $program under Wine ended with status $status after $seconds s"
    fi
    wine_lines=$(grep -E "$wine_line" "$output" || true)
    if [[ -n $wine_lines ]]; then
        echo "Wine printed ($WINEDEBUG):"
        echo "$wine_lines"
    else
        echo "Wine printed nothing ($WINEDEBUG)"
    fi
    wine_server_runs && echo "The prefix's Wine server runs." ||
        echo "The prefix's Wine server has ended."
} >&2
((status != 0)) || status=1
exit "$status"
