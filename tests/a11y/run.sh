#!/usr/bin/env bash
# shellcheck disable=SC2317  # the clean-up functions run from the traps
# The accessibility test on the real bus: the built program on a private X
# display (Xvfb) inside a private D-Bus session, where the accessibility bus
# (at-spi-bus-launcher, its bus daemon and at-spi2-registryd) is started on
# demand; check.py reads it from outside as a screen reader would and drives
# it with xdotool.
#
# Usage: run.sh PROGRAM
#
# Every process started here runs in a process group of its own, stopped by
# its id when the script ends, however it ends; the temporary folder, which
# holds a lone copy of the program (it keeps sys.ini beside itself), the
# display's files and the session's runtime folder, goes with it.

set -euo pipefail
export LC_ALL=C.UTF-8

if (($# != 1)); then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi
PROGRAM=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb dbus-run-session xdotool xwininfo setsid /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "FAIL: missing $tool (scripts/install-packages.sh installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    { echo "FAIL: /usr/bin/python3 lacks the Atspi bindings (scripts/install-packages.sh installs them)" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cafelayout-a11y.XXXXXX")
GROUPS_STARTED=()   # process group ids, stopped last to first

stop_group() {
    local group=$1 i
    kill -TERM -- "-$group" 2>/dev/null || return 0
    for ((i = 0; i < 50; i++)); do
        kill -0 -- "-$group" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- "-$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
}

on_exit() {
    local status=$? i log
    set +e
    if ((status != 0)); then
        for log in "$WORK/app/cafelayout.log" "$WORK/session.log" "$WORK/xvfb.log"; do
            [[ -s $log ]] && { echo "--- ${log##*/}:" >&2; cat "$log" >&2; }
        done
    fi
    for ((i = ${#GROUPS_STARTED[@]} - 1; i >= 0; i--)); do
        stop_group "${GROUPS_STARTED[i]}"
    done
    rm -rf "$WORK"
    exit "$status"
}
trap on_exit EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir "$WORK/app"
cp "$PROGRAM" "$WORK/app/cafelayout"

# Settings, caches and the runtime folder (where the accessibility bus puts
# its socket) stay inside the test's folder.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache XDG_DATA_HOME=$WORK/data
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SESSION_MANAGER

# wait_for_xvfb PID CHECK...: waits until CHECK passes; fails at once, with
# the server's log, when the server has ended, and after WAIT s.
WAIT=60
wait_for_xvfb() {
    local pid=$1 deadline=$((SECONDS + WAIT))
    shift
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || { echo "FAIL: Xvfb ended while starting" >&2; exit 1; }
        ((SECONDS < deadline)) || { echo "FAIL: Xvfb was not ready after $WAIT s" >&2; exit 1; }
        sleep 0.1
    done
}
# Xvfb writes the number and a line end once it accepts connections; `read`
# succeeds only on a whole line.
display_reported() {
    local number
    read -r number <"$WORK/display" && [[ $number =~ ^[0-9]+$ ]]
}
server_answers() {
    xwininfo -root >/dev/null 2>&1
}

# The display: Xvfb picks a free number itself, so runs side by side (and
# other people's) never collide, and writes it to fd 3. -noreset: the server
# would otherwise reset when its last client goes (the readiness check below),
# refusing connections for that moment.
: >"$WORK/display"
setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
GROUPS_STARTED+=("$XVFB")
wait_for_xvfb "$XVFB" display_reported
DISPLAY=:$(head -n1 "$WORK/display")
export DISPLAY
wait_for_xvfb "$XVFB" server_answers

# Qt offers its accessible tree on the bus even with no screen reader running.
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# The session: the bus daemon, the accessibility bus it starts on demand, the
# checker and the program all share the group whose id is the session's.
setsid dbus-run-session -- /usr/bin/python3 "$HERE/check.py" "$WORK/app/cafelayout" 2>"$WORK/session.log" &
SESSION=$!
GROUPS_STARTED+=("$SESSION")
status=0
wait "$SESSION" || status=$?
# The checker reports on standard output; the bus daemons' messages wait in
# session.log, shown on failure.
exit "$status"
