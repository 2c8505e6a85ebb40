#!/usr/bin/env bash
# Starts or ends the Wine session the Windows tests share (see wine.sh), for
# CTest's wine_session fixture, run before the first and after the last test:
#
#   wine-session.sh start PREFIX   makes the prefix if it is missing, then
#                                  starts its Wine server and services
#   wine-session.sh stop PREFIX    ends the server and all left in it
set -euo pipefail
if (($# != 2)) || [[ $1 != start && $1 != stop ]]; then
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
fi
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "$0")/wine.sh"
fixed_addresses "$0" "$@"
unset DISPLAY WAYLAND_DISPLAY
if [[ $1 == start ]]; then
    use_wine_prefix "$2"
    start_wine_session
    wine_server_runs || { echo "no Wine server runs for $WINEPREFIX" >&2; exit 1; }
    echo "a Wine session runs in $WINEPREFIX"
else
    WINEPREFIX=$(realpath -m "$2")
    export WINEPREFIX
    stop_wine_session
fi
