# shellcheck shell=bash
# Shared by the Windows tests: runs Windows programs under Wine in a private
# prefix (a Windows installation in a folder), made once and kept.
#
#   use_wine_prefix FOLDER   exports Wine's settings for that prefix and makes
#                            it if it is not there yet (safe from several
#                            tests at once)
#
# Wine hands a Windows program every environment variable except a few named
# QT_* or the like, which it drops; a variable named WINEQT_X reaches the
# program as QT_X. Qt's variables set for a test are passed on that way.

use_wine_prefix() {
    WINEPREFIX=$(realpath -m "$1")
    export WINEPREFIX
    export WINEDEBUG=-all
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
            timeout -k 10 300 wineboot --init >/dev/null 2>&1 || { echo "wineboot failed for $WINEPREFIX" >&2; exit 1; }
            timeout -k 10 60 wineserver --wait
            touch "$WINEPREFIX/.ready"
        fi
    ) 9>"$WINEPREFIX.lock"
}
