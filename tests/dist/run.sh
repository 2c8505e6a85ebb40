#!/usr/bin/env bash
# The release archive on the systems its README speaks of, each with the
# test's own Xvfb and openbox (their X socket bound in where needed):
#  - a minimal Debian 12 (debootstrap --variant=minbase) holding only the
#    README's baseline packages, made once by scripts/debian-root.sh and
#    kept in its cache; the archive is unpacked in a normal user's home and
#    run as that user. ldd finds every library; started through a symbolic
#    link from another folder that is also the current one, the window
#    appears and looks pixel for pixel as the normal build's does after the
#    same steps (the Chinese label and mode names drawn from the folder's
#    font, the buttons, two markers), and so does the Exit question; OK with
#    2 writes docs/layout-file.md's example sys.ini into the unpacked folder, never
#    into the current one; Exit, Yes ends it with status 0; without a display
#    it says so in one line and ends with status 1;
#  - a minimal Debian 11, whose C library is older than the release needs:
#    one line that says which glibc is needed and which is there, status 1
#    (where the loader finds that glibc too old for the folder's libraries);
#  - this build host, which has Qt 6 and the Chinese font installed (as a
#    desktop with Qt programs does): the release maps Qt and its platform
#    plugin from its folder only, and its window matches as well.
# The roots are read only; each run writes into an overlay kept in the test's
# folder. Needs root (chroot, mounts), and takes it through sudo when not run
# as root. Everything runs in a mount namespace of its own, so every mount
# made here goes away with the test, however it ends.
#
# Usage: run.sh ARCHIVE PROGRAM OUT_DIR
#   PROGRAM is the normal build (build/cafelayout), the reference picture.
#   OUT_DIR gets the screen of the release's start in Debian 12, and on a
#   failure the screens and pictures compared.

if (($# != 3)); then
    echo "usage: $0 ARCHIVE PROGRAM OUT_DIR" >&2
    exit 2
fi
if [[ ${CAFELAYOUT_DIST_NAMESPACE:-} != 1 ]]; then
    [[ $(id -u) == 0 ]] || exec sudo -- "$0" "$@"
    mounts=$(mktemp -d "${TMPDIR:-/tmp}/cafelayout-roots.XXXXXX")
    status=0
    CAFELAYOUT_DIST_NAMESPACE=1 CAFELAYOUT_DIST_MOUNTS=$mounts \
        unshare --mount --propagation private -- "$0" "$@" || status=$?
    # The mounts lived in the namespace only: out here the folders are empty.
    rmdir "$mounts"/* "$mounts" 2>/dev/null
    exit "$status"
fi

ARCHIVE=$(realpath "$1")
PROGRAM=$(realpath "$2")
mkdir -p "$3"
OUT_DIR=$(realpath "$3")
rm -f "$OUT_DIR"/dist-*.png
CASE=dist
DIST_DIR=$(cd "$(dirname "$0")" && pwd)
SOURCE_DIR=$(cd "$DIST_DIR/../.." && pwd)
README=$SOURCE_DIR/README.md
LAYOUT_FILE_DOC=$SOURCE_DIR/docs/layout-file.md
MOUNTS=$CAFELAYOUT_DIST_MOUNTS
NAME=$(basename "$ARCHIVE" .tar.xz)

# The real-window tests' helpers: display, window manager, input, clean-up.
# shellcheck source=../gui/lib.sh
source "$DIST_DIR/../gui/lib.sh"

# ------------------------------------------------------------ what the README promises

# The baseline: the indented line of package names after "these Debian 12
# packages:", the list the user reads.
mapfile -t BASELINE < <(awk '/these Debian 12 packages:$/ { found = 1; next }
    found && NF { for (i = 1; i <= NF; i++) print $i; exit }' "$README")
((${#BASELINE[@]} > 5)) || fail "the README's list of baseline packages was not found"
GLIBC=$(grep -o 'glibc [0-9.]* or later' "$README" | head -n1 | cut -d' ' -f2)
[[ -n $GLIBC ]] || fail "the README does not say which glibc the release needs"

# ------------------------------------------------------------ the folder

mkdir "$WORK/unpacked"
tar -C "$WORK/unpacked" -xJf "$ARCHIVE"
mapfile -t top < <(ls "$WORK/unpacked")
((${#top[@]} == 1)) || fail "the archive holds ${#top[@]} top-level entries, not one folder: ${top[*]}"
[[ ${top[0]} == "$NAME" ]] || fail "the folder ${top[0]} is not named after the archive"
HOST_RELEASE=$WORK/unpacked/$NAME
for file in cafelayout cafelayout.bin qt.conf plugins/platforms/libqxcb.so fonts/wqy-microhei.ttc 使用說明.txt \
    README.md docs/screenshot.png LICENSE THIRD-PARTY.md licenses/LGPL-3 licenses/libqt6core6.copyright \
    licenses/fonts-wqy-microhei.copyright; do
    [[ -s $HOST_RELEASE/$file ]] || fail "the folder lacks $file"
done
# The operators' guide quotes only the program's own texts and names this
# release's version; every link of the README and docs/ leads somewhere.
version=${NAME#cafelayout-}
"$SOURCE_DIR/tests/docs/check_guide.py" "$HOST_RELEASE/使用說明.txt" "$SOURCE_DIR" "${version%-linux-x86_64}" ||
    fail "the folder's 使用說明.txt"
"$SOURCE_DIR/tests/docs/check_links.py" "$HOST_RELEASE" || fail "the folder's README and docs/ have links that lead nowhere"
[[ -x $HOST_RELEASE/cafelayout && -x $HOST_RELEASE/cafelayout.bin ]] || fail "cafelayout is not executable"
[[ ! -e $HOST_RELEASE/sys.ini ]] || fail "the folder ships a sys.ini"
[[ -z $(readelf -l "$HOST_RELEASE/cafelayout" | grep INTERP) ]] ||
    fail "the launcher is linked dynamically: it would not start where the C library is too old"

# ------------------------------------------------------------ the roots

USER_HOME=/home/user
RELEASE_IN_ROOT=$USER_HOME/$NAME

# The minimal Debian systems: made on the first run, then taken from the cache.
ROOT12=$("$SOURCE_DIR/scripts/debian-root.sh" bookworm "${BASELINE[@]}") || fail "could not make the Debian 12 root"
ROOT11=$("$SOURCE_DIR/scripts/debian-root.sh" bullseye) || fail "could not make the Debian 11 root"

# mount_root NAME ROOT: the minimal Debian system ROOT at $MOUNTS/NAME,
# writable through an overlay kept in WORK, with /proc, a /dev of its own,
# the X socket folder and a normal user "user" (uid 1000) whose home holds
# the unpacked archive and the display's cookie.
mount_root() {
    local name=$1 lower=$2 top=$MOUNTS/$1
    mkdir -p "$WORK/$name-changes" "$WORK/$name-overlay" "$top"
    mount -t overlay overlay -o "lowerdir=$lower,upperdir=$WORK/$name-changes,workdir=$WORK/$name-overlay" "$top"
    mount -t proc proc "$top/proc"
    mount -t tmpfs -o mode=755 dev "$top/dev"
    local node
    for node in null zero full random urandom tty; do
        touch "$top/dev/$node"
        mount --bind "/dev/$node" "$top/dev/$node"
    done
    mkdir -m 1777 "$top/dev/shm"
    mkdir -p "$top/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$top/tmp/.X11-unix"

    echo "user:x:1000:1000:user:$USER_HOME:/bin/sh" >>"$top/etc/passwd"
    echo "user:x:1000:" >>"$top/etc/group"
    mkdir -p "$top$USER_HOME/elsewhere" "$top/run/user/1000"
    tar -C "$top$USER_HOME" -xJf "$ARCHIVE"
    ln -s "$RELEASE_IN_ROOT/cafelayout" "$top$USER_HOME/elsewhere/cafelayout"
    cp "$XAUTHORITY" "$top$USER_HOME/.Xauthority"
    chown -R 1000:1000 "$top$USER_HOME" "$top/run/user/1000"
    chmod 700 "$top/run/user/1000"
}

# root_command NAME DIR [VARIABLE=VALUE...] COMMAND...: sets ROOT_COMMAND to
# the command that runs COMMAND in root NAME as its normal user, in folder
# DIR, with a fresh login's environment and the variables given.
root_command() {
    local top=$MOUNTS/$1 dir=$2
    shift 2
    ROOT_COMMAND=(chroot --userspec=1000:1000 "$top" /usr/bin/env -i -C "$dir" HOME=$USER_HOME USER=user
        LOGNAME=user PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR=/run/user/1000 "$@")
}
in_root() {
    root_command "$@"
    "${ROOT_COMMAND[@]}"
}
with_display() {
    local name=$1 dir=$2
    shift 2
    in_root "$name" "$dir" DISPLAY="$DISPLAY" XAUTHORITY=$USER_HOME/.Xauthority "$@"
}

# check_resolved NAME FILE: ldd in root NAME finds every library FILE needs,
# QtCore among them, and each library the folder carries resolves to the
# folder's copy.
check_resolved() {
    local name=$1 file=$2 listing soname path qt_core=
    listing=$(in_root "$name" / ldd "$file" 2>&1) || fail "ldd ${file#"$RELEASE_IN_ROOT"/} in the $name root: $listing"
    if grep -q 'not found' <<<"$listing"; then
        fail "ldd ${file#"$RELEASE_IN_ROOT"/} in the $name root: $(grep 'not found' <<<"$listing")"
    fi
    while read -r soname _ path _; do
        if [[ -e $HOST_RELEASE/lib/$soname || $soname == libQt6* ]]; then
            [[ $(realpath "$MOUNTS/$name$path") == "$MOUNTS/$name$RELEASE_IN_ROOT/lib/$soname" ]] ||
                fail "ldd ${file#"$RELEASE_IN_ROOT"/}: $soname resolves to $path, not into the folder"
            [[ $soname == libQt6Core.so.6 ]] && qt_core=yes
        fi
    done < <(grep '=> /' <<<"$listing")
    [[ -n $qt_core ]] || fail "ldd ${file#"$RELEASE_IN_ROOT"/}: QtCore is not among the libraries"
}

# ------------------------------------------------------------ the runs

# The steps of each run: OK with 2, a picture of the window, Exit, a picture
# of the question, Yes. Sets MAIN_IMAGE and QUESTION_IMAGE (PPM files).
steps() {
    local run=$1
    enter_count 2
    press_ok
    eventually "$run: OK with 2" check_markers "$YELLOW" 10 10 65 10
    park_pointer
    wait_until_drawn "$WIN" "$run: the main window"
    MAIN_IMAGE=$WORK/$run-main.ppm
    cp "$WORK/settle-$WIN.ppm" "$MAIN_IMAGE"
    press_exit
    park_pointer
    wait_for_window "$QUESTION_TITLE"
    wait_until_drawn "$BOX" "$run: the question"
    QUESTION_IMAGE=$WORK/$run-question.ppm
    cp "$WORK/settle-$BOX.ppm" "$QUESTION_IMAGE"
    xdotool key Return
    expect_app_ends "$run: Exit, Yes"
    ((APP_STATUS == 0)) || fail "$run: after Exit, Yes the exit code is $APP_STATUS"
}

# same_picture WHAT EXPECTED FOUND: the two pictures are identical; on a
# difference both and their comparison are kept in OUT_DIR.
same_picture() {
    local differing
    differing=$(compare -metric AE "$2" "$3" null: 2>&1) || true
    if [[ $differing != 0 ]]; then
        convert "$2" "$OUT_DIR/dist-$1-normal-build.png"
        convert "$3" "$OUT_DIR/dist-$1-release.png"
        compare "$2" "$3" "$OUT_DIR/dist-$1-difference.png" 2>/dev/null || true
        fail "$1: the release's picture differs from the normal build's in $differing pixels (see $OUT_DIR/dist-$1-*.png)"
    fi
}

# expect_layout_file RELEASE_DIR ELSEWHERE WHAT: OK with 2 wrote the example
# of docs/layout-file.md beside the program, and nothing into the folder it
# was started in.
expect_layout_file() {
    expect_file_content "$1/sys.ini" "$WORK/example.ini" "$3: OK with 2"
    [[ ! -e $2/sys.ini ]] || fail "$3: sys.ini was written into the current folder"
}

sed -n '/^OK with 2 writes exactly/,/^`count`/ { s/^    //p }' "$LAYOUT_FILE_DOC" | sed 's/$/\r/' >"$WORK/example.ini"
(($(wc -l <"$WORK/example.ini") == 14)) || fail "the example of docs/layout-file.md was not found"

start_display

# The reference: the normal build, on this host.
start_app
steps normal
NORMAL_MAIN=$MAIN_IMAGE NORMAL_QUESTION=$QUESTION_IMAGE

# Debian 12 with the baseline only.
mount_root bookworm "$ROOT12"
DEBIAN12=$MOUNTS/bookworm
missing=$(in_root bookworm / dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${BASELINE[@]}" 2>&1 |
    grep -v '^ii ') && fail "the root lacks baseline packages: $missing"
chinese=$(find "$DEBIAN12/usr/share/fonts" -type f -exec fc-scan --format '%{file} %{lang}\n' {} + | grep zh-tw) &&
    fail "the root has a Chinese font of its own: $chinese"
[[ -z $(find "$DEBIAN12/usr" -name 'libQt6*' -print -quit) ]] || fail "the root has a Qt library of its own"
check_resolved bookworm "$RELEASE_IN_ROOT/cafelayout.bin"
check_resolved bookworm "$RELEASE_IN_ROOT/plugins/platforms/libqxcb.so"

# Started through the link, as the normal user.
root_command bookworm "$USER_HOME/elsewhere" DISPLAY="$DISPLAY" XAUTHORITY=$USER_HOME/.Xauthority ./cafelayout
(exec setsid "${ROOT_COMMAND[@]}") >>"$WORK/app.log" 2>&1 &
await_main_window "$!" "$WAIT" "Debian 12 baseline: the main window"
[[ $(stat -c %u "/proc/$(xdotool getwindowpid "$WIN")") == 1000 ]] || fail "the program does not run as the normal user"
import -silent -window root "$OUT_DIR/dist-debian12-screen.png"    # to look at: what the user sees
steps baseline
same_picture main-window "$NORMAL_MAIN" "$MAIN_IMAGE"
same_picture question "$NORMAL_QUESTION" "$QUESTION_IMAGE"
expect_layout_file "$DEBIAN12$RELEASE_IN_ROOT" "$DEBIAN12$USER_HOME/elsewhere" "Debian 12 baseline"

# Without a display: one line, status 1.
status=0
said=$(in_root bookworm "$USER_HOME/elsewhere" ./cafelayout 2>&1) || status=$?
[[ $said == "cafelayout: needs a graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set" && $status == 1 ]] ||
    fail "Debian 12 baseline without a display: status $status, said: $said"

# Debian 11: its C library is too old.
mount_root bullseye "$ROOT11"
status=0
said=$(with_display bullseye "$USER_HOME/elsewhere" ./cafelayout 2>&1) || status=$?
[[ $said == "cafelayout: needs the GNU C library (glibc) $GLIBC or later; this system has 2.31" && $status == 1 ]] ||
    fail "Debian 11: status $status, said: $said"
said=$(in_root bullseye / ldd "$RELEASE_IN_ROOT/cafelayout.bin" 2>&1) || true
grep -q "version \`GLIBC_$GLIBC' not found" <<<"$said" ||
    fail "Debian 11's loader finds the C library new enough for the folder's libraries: $said"

# This host, with Qt and the font installed: the folder's own Qt and plugin.
mkdir -p "$WORK/elsewhere"
ln -s "$HOST_RELEASE/cafelayout" "$WORK/elsewhere/cafelayout"
(cd "$WORK/elsewhere" && exec setsid dbus-run-session -- ./cafelayout) >>"$WORK/app.log" 2>&1 &
await_main_window "$!" "$WAIT" "this host: the main window"
maps=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$(xdotool getwindowpid "$WIN")/maps" | sort -u)
grep -q "^$HOST_RELEASE/plugins/platforms/libqxcb.so$" <<<"$maps" || fail "this host: the release did not load its own xcb plugin"
outside=$(grep -iE 'qt|icu' <<<"$maps" | grep -v "^$HOST_RELEASE/") && fail "this host: the release loaded from outside its folder: $outside"
steps host
same_picture host-main-window "$NORMAL_MAIN" "$MAIN_IMAGE"
expect_layout_file "$HOST_RELEASE" "$WORK/elsewhere" "this host"

echo "PASS: the release runs on Debian 12 with the README's baseline only, says what it needs on Debian 11," \
    "and keeps to its own Qt on this host ($(du -k "$ARCHIVE" | cut -f1) KiB archive)"
