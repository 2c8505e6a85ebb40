#!/usr/bin/env bash
# Runs one Windows test program under Wine, for CTest (the build's
# cross-compiling emulator):
#
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
#
# without any display, so nothing can wait on a window nobody sees (the
# widget tests use the offscreen platform), and for at most
# CAFELAYOUT_WINE_TIMEOUT seconds (100 by default), so a hang fails the test.
# The exit status is the program's.
set -euo pipefail
(($# >= 2)) || { echo "usage: $0 PREFIX PROGRAM.exe [ARGS...]" >&2; exit 2; }
prefix=$1
shift
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "$0")/wine.sh"
unset DISPLAY WAYLAND_DISPLAY
use_wine_prefix "$prefix"
exec timeout -k 10 "${CAFELAYOUT_WINE_TIMEOUT:-100}" wine "$@"
