#!/usr/bin/env bash
# Runs a command on this machine made to look like a plain desktop that has
# neither Qt nor a Chinese font: in a mount namespace of its own, the system's
# copies of every library the release folder carries, every Qt library, Qt's
# plugins, every font that covers Traditional Chinese and the font caches are
# hidden, so that only the release folder can provide them. The rest of the
# system, and the files the command writes, stay as they are.
#
# Usage: hide-system.sh RELEASE_DIR COMMAND [ARG...]
# Needs root, or unprivileged user namespaces.
set -euo pipefail

if [[ ${CAFELAYOUT_SYSTEM_HIDDEN:-} != 1 ]]; then
    export CAFELAYOUT_SYSTEM_HIDDEN=1
    as_root=()
    [[ $(id -u) == 0 ]] || as_root=(--map-root-user)
    exec unshare --mount "${as_root[@]}" -- "$0" "$@"
fi

release=$(realpath "$1")
shift

# A file is hidden by binding /dev/null over it: a loader that still reached
# it would fail loudly ("file too short") instead of quietly using it.
hide_file() {
    mount --bind /dev/null "$(realpath "$1")"
}
hide_dir() {
    if [[ -d $1 ]]; then
        mount -t tmpfs -o mode=755 none "$1"
    fi
}

# The fonts are found before anything is hidden.
mapfile -t cjk_fonts < <(fc-list :lang=zh-tw file | sed 's/: *$//')

# The system's own tools that run in here (this script, the session bus, the
# checks) keep the libraries they load themselves; the rest is hidden.
declare -A keep hidden
for soname in $(ldd "$(command -v bash)" "$(command -v mount)" "$(command -v fc-list)" \
    "$(command -v dbus-run-session)" "$(command -v dbus-daemon)" "$(command -v sed)" | awk '/=>/ { print $1 }'); do
    keep[$soname]=1
done
kept=()
for dir in /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu; do
    for file in "$dir"/libQt6* "$release"/lib/*; do
        soname=${file##*/}
        system_copy=$dir/$soname
        [[ -e $system_copy ]] || continue
        if [[ -n ${keep[$soname]:-} ]]; then
            kept+=("$soname")
            continue
        fi
        real=$(realpath "$system_copy")
        [[ -n ${hidden[$real]:-} ]] && continue
        hidden[$real]=1
        hide_file "$real"
    done
done
hide_dir /usr/lib/x86_64-linux-gnu/qt6
for font in "${cjk_fonts[@]}"; do
    hide_file "$font"
done
hide_dir /var/cache/fontconfig
hide_dir "$HOME/.fontconfig"
hide_dir "$HOME/.cache/fontconfig"

if ((${#kept[@]})); then
    echo "hide-system: left for the system's own tools: $(printf '%s\n' "${kept[@]}" | sort -u | tr '\n' ' ')" >&2
fi
exec "$@"
