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
#    it says so in one line and ends with status 1; and with each floor plan
#    of the table PLANS beside it (a PNG, a JPEG and a BMP that fit the panel,
#    a phone photo, a scan, names in other forms), the window after OK with
#    2 is the normal build's with the same plan, pixel for pixel;
#  - a minimal Debian 11, whose C library is older than the release needs:
#    one line that says which glibc is needed and which is there, status 1
#    (where the loader finds that glibc too old for the folder's libraries);
#  - this build host, which has Qt 6 and the Chinese font installed (as a
#    desktop with Qt programs does): with a JPEG floor plan beside it, the
#    release maps Qt, its platform and JPEG plugins and libjpeg from its
#    folder only, and its window matches as well.
# The roots are read only; each run writes into an overlay kept in the test's
# folder. Needs root (chroot, mounts), and takes it through sudo when not run
# as root. Everything runs in a mount namespace of its own, so every mount
# made here goes away with the test, however it ends.
#
# Usage: run.sh ARCHIVE PROGRAM OUT_DIR
#   PROGRAM is the normal build (build/cafelayout), the reference picture.
#   OUT_DIR gets the screen of the release's start in Debian 12, its window
#   with each floor plan (dist-planN.png, N the row of PLANS), and on a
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
for file in cafelayout cafelayout.bin qt.conf plugins/platforms/libqxcb.so plugins/imageformats/libqjpeg.so \
    lib/libjpeg.so.62 fonts/wqy-microhei.ttc 使用說明.txt README.md docs/screenshot.png LICENSE THIRD-PARTY.md \
    licenses/LGPL-3 licenses/libqt6core6.copyright licenses/libjpeg62-turbo.copyright \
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
    ok_with_2 "$1"
    exit_yes "$1"
}

# ok_with_2 RUN: OK with 2, then a picture of the window: MAIN_IMAGE.
ok_with_2() {
    local run=$1
    enter_count 2
    press_ok
    eventually "$run: OK with 2" check_markers "$YELLOW" 10 10 65 10
    park_pointer
    wait_until_drawn "$WIN" "$run: the main window"
    MAIN_IMAGE=$WORK/$run-main.ppm
    cp "$WORK/settle-$WIN.ppm" "$MAIN_IMAGE"
}

# exit_yes RUN: Exit, a picture of the question (QUESTION_IMAGE), Yes; the
# program ends with status 0.
exit_yes() {
    local run=$1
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

# ------------------------------------------------------------ the floor plans

# The floor plans the release is shown with, one a line: the file's name
# beside the program; what the layout panel shows, "itself" (the picture
# pixel for pixel from the panel's (1,1), as a plan that fits is shown),
# "a box" (an error box names the file, over the built-in plan) or "as
# built" (whatever the normal build shows with the same file); and the
# maker that writes the file (its path is added as the last word).
PLANS=(
    "floorplan.png  | itself   | picture 400x300 11 PNG24"
    "floorplan.jpg  | itself   | picture 400x300 12 JPEG -quality 92 -sampling-factor 1x1"
    "floorplan.bmp  | itself   | picture 400x300 13 BMP3"
    "floorplan.jpg  | as built | photo 4032x3024 14"
    "floorplan.png  | as built | picture 4960x3508 15 PNG24"
    "floorplan.jpeg | itself   | picture 400x300 16 JPEG -quality 92 -sampling-factor 1x1"
    "FloorPlan.PNG  | itself   | picture 400x300 17 PNG24"
    "floorplan.png.png | a box | picture 400x300 18 PNG24"
)

# picture SIZE SEED KIND [OPTION...] PATH: plasma clouds of SIZE, written as
# ImageMagick's KIND with the options given. Blue stays above a fifth, so no
# pixel is the markers' yellow; a large picture is made at an eighth of its
# size and enlarged, which is quick.
picture() {
    local size=$1 seed=$2 kind=$3 path=${*: -1} base=$1
    local options=("${@:4:$#-4}") width=${1%x*} height=${1#*x}
    ((width <= 1024)) || base=$(((width + 7) / 8))x$(((height + 7) / 8))
    convert -seed "$seed" -size "$base" plasma:fractal -scale "$size!" -channel B +level 20%,100% +channel \
        -depth 8 "${options[@]}" "$kind:$path"
}

# photo SIZE SEED PATH: a JPEG as a phone saves a photo taken with the phone
# on its side: the picture stored as the sensor saw it, and an Exif block
# saying to turn it a quarter clockwise to show it (orientation 6).
photo() {
    picture "$1" "$2" JPEG -quality 90 "$WORK/sensor.jpg"
    {
        printf '\xff\xd8'
        # APP1 of 34 bytes: "Exif", a big-endian TIFF header and one
        # directory entry, Orientation (0x0112), a SHORT, 6.
        printf '\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x01'
        printf '\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
        tail -c +3 "$WORK/sensor.jpg"
    } >"$3"
    [[ $(identify -format '%[orientation]' "$3") == RightTop ]] || fail "the photo $3 is not marked as turned"
}

# plan_row N: PLAN_NAME, PLAN_SHOWS and PLAN_FILE (made in the test's folder)
# of row N of PLANS.
plan_row() {
    local maker
    IFS='|' read -r PLAN_NAME PLAN_SHOWS maker <<<"${PLANS[$1]}"
    read -r PLAN_NAME <<<"$PLAN_NAME"
    PLAN_SHOWS=$(xargs <<<"$PLAN_SHOWS")
    PLAN_FILE=$WORK/plans/$1/$PLAN_NAME
    [[ -e $PLAN_FILE ]] && return
    mkdir -p "$(dirname "$PLAN_FILE")"
    read -ra maker <<<"$maker"
    "${maker[@]}" "$PLAN_FILE"
}

# processor_time PID: the processor time of all the process's threads, in ns.
processor_time() {
    cat "/proc/$1/task"/*/schedstat 2>/dev/null | awk '{ t += $1 } END { print t + 0 }'
}

# plan_read PID: the program has read its floor plan: twice in a row, its
# window looks as it did at the call before (the count field's blinking
# cursor painted over), and it used less than 10 ms of processor time in
# 0.3 s. (A reading takes all the time it is given.) Counts in RESTS.
plan_read() {
    local before after last=$WORK/rest.ppm new=$WORK/rest-new.ppm
    before=$(processor_time "$1")
    sleep 0.3
    after=$(processor_time "$1")
    window_image "$WIN" "$new" || return 1
    convert "$new" -fill black -draw "rectangle 86,14 125,38" "$new"
    if cmp -s "$last" "$new" && ((after >= before && after - before < 10000000)); then
        RESTS=$((RESTS + 1))
    else
        RESTS=0
        mv "$new" "$last"
    fi
    ((RESTS >= 2))
}

# plan_run RUN: the program has just shown its window with a floor plan
# beside it. Waits until it has read the plan; sets PLAN_START to the window
# then and PLAN_BOX to "an error box" or "no box" (a box is answered); then
# OK with 2 (MAIN_IMAGE).
plan_run() {
    local run=$1 pid
    pid=$(xdotool getwindowpid "$WIN")
    rm -f "$WORK/rest.ppm"
    RESTS=0
    poll "$WAIT" plan_read "$pid" || fail "$run: the program did not come to rest with its floor plan"
    PLAN_START=$WORK/$run-start.ppm
    cp "$WORK/rest.ppm" "$PLAN_START"
    PLAN_BOX="no box"
    if box_shown "$BOX_TITLE"; then
        PLAN_BOX="an error box"
        wait_for_window "$BOX_TITLE"
        xdotool key Return
        poll "$WAIT" window_gone "$BOX_TITLE" || fail "$run: the error box did not close"
        activate_main_window
    fi
    ok_with_2 "$run"
}

# shows_itself WHAT IMAGE PLAN: the window's IMAGE shows the picture PLAN in
# the layout panel from (1,1), pixel for pixel.
shows_itself() {
    local size differing
    size=$(identify -format %wx%h "$3")
    convert "$2" -crop "$size+$((PANEL_X + 1))+1" +repage "$WORK/shown.ppm"
    convert "$3" "$WORK/plan.ppm"
    differing=$(compare -metric AE "$WORK/shown.ppm" "$WORK/plan.ppm" null: 2>&1) || true
    if [[ $differing != 0 ]]; then
        convert "$2" "$OUT_DIR/dist-$1-window.png"
        fail "$1: the panel does not show the plan pixel for pixel ($differing of $size differ; see $OUT_DIR/dist-$1-window.png)"
    fi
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

# The normal build with each floor plan beside it.
NORMAL_PLAN_MAIN=() NORMAL_PLAN_BOX=()
for i in "${!PLANS[@]}"; do
    plan_row "$i"
    cp "$PLAN_FILE" "$APP_DIR/"
    start_app
    plan_run "normal-plan$i"
    NORMAL_PLAN_MAIN[i]=$MAIN_IMAGE NORMAL_PLAN_BOX[i]=$PLAN_BOX
    stop_app
    rm "$APP_DIR/$PLAN_NAME" "$APP_DIR/sys.ini"
    if [[ $PLAN_NAME == *.jpg && $PLAN_SHOWS == itself ]]; then
        HOST_PLAN=$i    # the JPEG that fits: shown on this host too
    fi
done
[[ -n ${HOST_PLAN:-} ]] || fail "PLANS holds no floorplan.jpg shown as itself, for this host's run"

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
check_resolved bookworm "$RELEASE_IN_ROOT/plugins/imageformats/libqjpeg.so"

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

# Each floor plan beside the unpacked program, started through the link.
for i in "${!PLANS[@]}"; do
    plan_row "$i"
    what="Debian 12 baseline with $PLAN_NAME (plan $i)"
    install -o 1000 -g 1000 -m 644 "$PLAN_FILE" "$DEBIAN12$RELEASE_IN_ROOT/"
    root_command bookworm "$USER_HOME/elsewhere" DISPLAY="$DISPLAY" XAUTHORITY=$USER_HOME/.Xauthority ./cafelayout
    (exec setsid "${ROOT_COMMAND[@]}") >>"$WORK/app.log" 2>&1 &
    await_main_window "$!" "$WAIT" "$what: the main window"
    plan_run "baseline-plan$i"
    [[ $PLAN_BOX == "${NORMAL_PLAN_BOX[i]}" ]] ||
        fail "$what: the release showed $PLAN_BOX at the start, the normal build ${NORMAL_PLAN_BOX[i]}"
    if [[ $PLAN_SHOWS == itself ]]; then
        [[ $PLAN_BOX == "no box" ]] || fail "$what: an error box came up"
        shows_itself "plan$i" "$PLAN_START" "$PLAN_FILE"
    elif [[ $PLAN_SHOWS == "a box" ]]; then
        [[ $PLAN_BOX == "an error box" ]] || fail "$what: no error box named the file"
    fi
    same_picture "plan$i-main-window" "${NORMAL_PLAN_MAIN[i]}" "$MAIN_IMAGE"
    convert "$MAIN_IMAGE" "$OUT_DIR/dist-plan$i.png"    # to look at
    stop_app
    rm "$DEBIAN12$RELEASE_IN_ROOT/$PLAN_NAME" "$DEBIAN12$RELEASE_IN_ROOT/sys.ini"
done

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

# This host, with Qt and the font installed: the folder's own Qt, plugins
# and libjpeg, over a JPEG floor plan.
mkdir -p "$WORK/elsewhere"
ln -s "$HOST_RELEASE/cafelayout" "$WORK/elsewhere/cafelayout"
plan_row "$HOST_PLAN"
cp "$PLAN_FILE" "$HOST_RELEASE/"
(cd "$WORK/elsewhere" && exec setsid dbus-run-session -- ./cafelayout) >>"$WORK/app.log" 2>&1 &
await_main_window "$!" "$WAIT" "this host: the main window"
plan_run host
maps=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$(xdotool getwindowpid "$WIN")/maps" | sort -u)
for own in plugins/platforms/libqxcb.so plugins/imageformats/libqjpeg.so lib/libjpeg.so.62; do
    grep -q "^$HOST_RELEASE/$own$" <<<"$maps" || fail "this host: the release did not load its own $own"
done
outside=$(grep -iE 'qt|icu|jpeg' <<<"$maps" | grep -v "^$HOST_RELEASE/") &&
    fail "this host: the release loaded from outside its folder: $outside"
same_picture host-main-window "${NORMAL_PLAN_MAIN[HOST_PLAN]}" "$MAIN_IMAGE"
exit_yes host
expect_layout_file "$HOST_RELEASE" "$WORK/elsewhere" "this host"

echo "PASS: the release runs on Debian 12 with the README's baseline only and shows ${#PLANS[@]} floor plans" \
    "there as the normal build does, says what it needs on Debian 11, and keeps to its own Qt and libjpeg on" \
    "this host ($(du -k "$ARCHIVE" | cut -f1) KiB archive)"
