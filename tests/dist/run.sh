#!/usr/bin/env bash
# The release archive on a desktop without Qt or a Chinese font. Unpacks the
# archive into a fresh folder, checks what the folder holds, and runs its
# program under hide-system.sh (the system's Qt, Qt plugins, CJK fonts and
# the copies of the shipped libraries hidden) on a display of its own:
#  - ldd, in that namespace, finds Qt and every shipped library in the folder;
#  - started through a symbolic link from another folder, the window appears
#    and looks pixel for pixel as the normal build's does after the same
#    steps (the Chinese label and mode names, the buttons, two markers), and
#    so does the Exit question;
#  - OK with 2 writes the README's example sys.ini inside the unpacked folder;
#  - Exit, Yes ends the program with exit code 0.
#
# Usage: run.sh ARCHIVE PROGRAM OUT_DIR
#   PROGRAM is the normal build (build/cafelayout), the reference picture.
#   On a failure the screens and pictures compared are kept in OUT_DIR.

if (($# != 3)); then
    echo "usage: $0 ARCHIVE PROGRAM OUT_DIR" >&2
    exit 2
fi
ARCHIVE=$(realpath "$1")
PROGRAM=$(realpath "$2")
mkdir -p "$3"
OUT_DIR=$(realpath "$3")
CASE=dist
DIST_DIR=$(cd "$(dirname "$0")" && pwd)
README=$DIST_DIR/../../README.md

# The real-window tests' helpers: display, window manager, input, clean-up.
# shellcheck source=../gui/lib.sh
source "$DIST_DIR/../gui/lib.sh"

# ------------------------------------------------------------ the folder

mkdir "$WORK/unpacked"
tar -C "$WORK/unpacked" -xJf "$ARCHIVE"
mapfile -t top < <(ls "$WORK/unpacked")
((${#top[@]} == 1)) || fail "the archive holds ${#top[@]} top-level entries, not one folder: ${top[*]}"
RELEASE=$WORK/unpacked/${top[0]}
[[ ${top[0]} == "$(basename "$ARCHIVE" .tar.xz)" ]] || fail "the folder ${top[0]} is not named after the archive"
for file in cafelayout qt.conf plugins/platforms/libqxcb.so fonts/wqy-microhei.ttc README.md LICENSE \
    THIRD-PARTY.md licenses/LGPL-3 licenses/libqt6core6.copyright licenses/fonts-wqy-microhei.copyright; do
    [[ -s $RELEASE/$file ]] || fail "the folder lacks $file"
done
[[ -x $RELEASE/cafelayout ]] || fail "cafelayout is not executable"
[[ ! -e $RELEASE/sys.ini ]] || fail "the folder ships a sys.ini"

hidden() { "$DIST_DIR/hide-system.sh" "$RELEASE" "$@"; }

# The hiding works: no Qt, no plugins and no CJK font are left to find.
hidden true 2>"$WORK/hide.log" ||
    fail "cannot hide the system's files (a mount namespace needs root or user namespaces): $(cat "$WORK/hide.log")"
[[ -z $(hidden fc-list :lang=zh-tw file 2>/dev/null) ]] || fail "a CJK font is still visible: $(hidden fc-list :lang=zh-tw file)"
hidden test ! -s /usr/lib/x86_64-linux-gnu/libQt6Core.so.6 2>/dev/null || fail "the system's QtCore is still visible"
hidden test ! -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms 2>/dev/null || fail "the system's Qt plugins are still visible"

# check_resolved FILE: ldd finds every library FILE needs, and each library
# the folder carries resolves to the folder's copy.
check_resolved() {
    local listing soname path qt_core=
    listing=$(hidden ldd "$1" 2>/dev/null)
    if grep -q 'not found' <<<"$listing"; then
        fail "ldd ${1#"$RELEASE"/}: $(grep 'not found' <<<"$listing")"
    fi
    while read -r soname _ path _; do
        if [[ -e $RELEASE/lib/$soname || $soname == libQt6* ]]; then
            [[ $(realpath "$path") == "$RELEASE/lib/$soname" ]] ||
                fail "ldd ${1#"$RELEASE"/}: $soname resolves to $path, not into the folder"
            [[ $soname == libQt6Core.so.6 ]] && qt_core=yes
        fi
    done < <(grep '=> /' <<<"$listing")
    [[ -n $qt_core ]] || fail "ldd ${1#"$RELEASE"/}: QtCore is not among the libraries"
}
check_resolved "$RELEASE/cafelayout"
check_resolved "$RELEASE/plugins/platforms/libqxcb.so"

# ------------------------------------------------------------ the two runs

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

# Starts the release's program in the hidden system, through a symbolic link
# in another folder that is also the current one; sets WIN, CX and CY.
start_release() {
    mkdir -p "$WORK/elsewhere"
    ln -sf "$RELEASE/cafelayout" "$WORK/elsewhere/cafelayout"
    (cd "$WORK/elsewhere" && exec setsid "$DIST_DIR/hide-system.sh" "$RELEASE" \
        dbus-run-session -- ./cafelayout) >>"$WORK/app.log" 2>&1 &
    await_main_window "$!" 20 "the release: the main window"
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

start_display

start_app
steps normal
NORMAL_MAIN=$MAIN_IMAGE NORMAL_QUESTION=$QUESTION_IMAGE

start_release
# The program in the hidden system maps Qt and its plugin from the folder only.
pid=$(xdotool getwindowpid "$WIN")
maps=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" | sort -u)
grep -q "^$RELEASE/plugins/platforms/libqxcb.so$" <<<"$maps" || fail "the release did not load its own xcb plugin"
outside=$(grep -iE 'qt|icu' <<<"$maps" | grep -v "^$RELEASE/") && fail "the release loaded from outside its folder: $outside"
steps release

same_picture main-window "$NORMAL_MAIN" "$MAIN_IMAGE"
same_picture question "$NORMAL_QUESTION" "$QUESTION_IMAGE"

# The layout file is the README's example, beside the real executable.
sed -n '/^OK with 2 writes exactly/,/^`count`/ { s/^    //p }' "$README" | sed 's/$/\r/' >"$WORK/example.ini"
(($(wc -l <"$WORK/example.ini") == 14)) || fail "the README's example was not found"
expect_file_content "$RELEASE/sys.ini" "$WORK/example.ini" "the release: OK with 2"
[[ ! -e $WORK/elsewhere/sys.ini ]] || fail "the release wrote sys.ini into the current folder"

echo "PASS: the release runs with nothing installed ($(du -k "$ARCHIVE" | cut -f1) KiB archive)"
