# shellcheck shell=bash
# Shared by the Windows tests: runs Windows programs under Wine in a private
# prefix (a Windows installation in a folder), made once and kept.
#
#   use_wine_prefix FOLDER   exports Wine's settings for that prefix and makes
#                            it if it is not there yet (safe from several
#                            tests at once)
#   start_wine_session       keeps a Wine server running for the prefix, its
#                            services started, until CAFELAYOUT_WINE_IDLE
#                            seconds (60 by default) after its last program
#                            ends (safe from several tests at once)
#   stop_wine_session        ends the prefix's Wine server and every program
#                            in it
#   fixed_addresses "$0" "$@"
#                            first thing in a script that starts Wine: runs
#                            the script again without address randomization
#
# Debian's Wine has no preloader, which on other systems keeps the addresses
# Windows programs expect free before the C library starts. The loader sits
# at 0x7d000000 and the kernel places its heap at random up to 1 GiB above
# it, now and then over the page Windows keeps at 0x7ffe0000: that start
# ends at once with status 1 and only an error line ("failed to map the
# shared user data"). Without randomization (inherited by every process
# started from there, Wine's services too) the heap always sits just above
# the loader.
#
# Debian's wineserver starts with -p0: it ends the moment the prefix's last
# program ends, and the next program boots a new session (wineboot, the
# services, the desktop process) while programs started beside it connect to
# the server that is ending or to the session half booted. The tests
# therefore share one session, started before them (the wine_session fixture,
# or else the first program, under the prefix's lock) and kept for the run.
#
# Wine hands a Windows program every environment variable except a few named
# QT_* or the like, which it drops; a variable named WINEQT_X reaches the
# program as QT_X. Qt's variables set for a test are passed on that way.

fixed_addresses() {
    local no_randomize=0x0040000
    (($(printf '%d' "0x$(cat /proc/self/personality)") & no_randomize)) && return 0
    exec setarch "$(uname -m)" --addr-no-randomize "$@"
}

use_wine_prefix() {
    WINEPREFIX=$(realpath -m "$1")
    export WINEPREFIX
    # Wine's own errors only: they are what explains a program that never ran.
    export WINEDEBUG=-all,err+all
    # No offer to download Mono or Gecko when the prefix is made.
    export WINEDLLOVERRIDES='mscoree,mshtml='
    local name
    for name in $(compgen -e); do
        [[ $name == QT_* ]] && export "WINE$name=${!name}"
    done
    # Qt writes its messages, and Qt Test its results, to the console streams
    # and not to the debugger even though a GUI program has no console.
    export WINEQT_FORCE_STDERR_LOGGING=1

    [[ -f $WINEPREFIX/.ready ]] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [[ ! -f $WINEPREFIX/.ready ]]; then
            rm -rf "$WINEPREFIX"
            local log=$WINEPREFIX.boot.log
            if ! timeout -k 10 300 wineboot --init </dev/null >"$log" 2>&1 9>&- ||
                ! timeout -k 10 60 wineserver --wait >>"$log" 2>&1; then
                echo "making the Wine prefix $WINEPREFIX failed; wineboot printed:" >&2
                cat "$log" >&2
                exit 1
            fi
            touch "$WINEPREFIX/.ready"
        fi
    ) 9>"$WINEPREFIX.lock"
}

# Whether the prefix's Wine server runs: its socket is there, in a folder
# named after the prefix's device and inode, under a temporary folder of
# Wine's in /tmp.
wine_server_runs() {
    local dev ino socket
    read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX")
    for socket in /tmp/wine-*/"$(printf 'server-%x-%x' "$dev" "$ino")"/socket; do
        [[ -S $socket ]] && return 0
    done
    return 1
}

start_wine_session() {
    wine_server_runs && return 0
    (
        flock 9
        if ! wine_server_runs; then
            # Wine's services write to the streams they are given as long as
            # they run: a file, so that no test's output stays open.
            local log=$WINEPREFIX.session.log
            : >"$log"
            # A server still ending (its socket gone) ends first.
            timeout -k 10 60 wineserver --wait >>"$log" 2>&1 || true
            # They run on after the lock is let go: not holding it (9>&-).
            if ! wineserver --persistent="${CAFELAYOUT_WINE_IDLE:-60}" </dev/null >>"$log" 2>&1 9>&- ||
                ! timeout -k 10 120 wine cmd.exe /c exit 0 </dev/null >>"$log" 2>&1 9>&-; then
                echo "starting a Wine session in $WINEPREFIX failed; Wine printed:" >&2
                cat "$log" >&2
                exit 1
            fi
        fi
    ) 9>"$WINEPREFIX.lock"
}

stop_wine_session() {
    timeout 30 wineserver --kill 2>/dev/null || true
    timeout 30 wineserver --wait 2>/dev/null || true
}
