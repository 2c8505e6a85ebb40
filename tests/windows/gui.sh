#!/usr/bin/env bash
# shellcheck disable=SC2046,SC2119  # marker places are lists of numbers, split into words on purpose; start_app takes no arguments here
# The real-window tests of the Windows build: cafelayout.exe under Wine on a
# private X display with a window manager, driven with xdotool and judged by
# screenshots, the layout file and the exit code, as the Linux build's
# real-window tests (../gui) judge the Linux program, whose helpers these
# tests share.
#
# Usage: gui.sh CASE PROGRAM.exe OUTPUT_FOLDER WINE_PREFIX
#   CASE           startup | no_graphics_stack | layout_file | read_only | floorplan_jpeg |
#                  floorplan_photo | floorplan_scan | floorplan_misnamed |
#                  exit_during_decode | renamed_starts | failed_start | like_linux
#   OUTPUT_FOLDER  receives windows-startup.png, windows-floorplan-jpeg.png,
#                  windows-floorplan-photo.png, windows-floorplan-scan.png,
#                  windows-failed-start.png and like-linux-*.png, and
#                  CASE-failure.png when a case fails
#   WINE_PREFIX    the Wine prefix for these tests (made when missing); one
#                  case at a time may use it
#
# like_linux compares the window with the Linux build's, the program named in
# CAFELAYOUT_LINUX_PROGRAM.
#
# Wine shows the host's fonts to Windows programs. The tests hide every font
# but a few Latin ones, as a Windows without East Asian fonts would have
# them, so the Chinese texts can only come from the font inside the program.

if (($# != 4)); then
    echo "usage: $0 CASE PROGRAM.exe OUTPUT_FOLDER WINE_PREFIX" >&2
    exit 2
fi
CASE=$1
PROGRAM=$(realpath "$2")
OUT_DIR=$(realpath "$3")
PREFIX=$4

# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "$0")/wine.sh"
fixed_addresses "$0" "$@"
# shellcheck source-path=SCRIPTDIR source=../gui/lib.sh
source "$(dirname "$0")/../gui/lib.sh"

SYS_INI=$APP_DIR/sys.ini
LATIN_FONTS=/usr/share/fonts/truetype/liberation

# The fonts Wine may use: the Latin ones alone.
hide_host_fonts() {
    [[ -d $LATIN_FONTS ]] || fail "missing $LATIN_FONTS (fonts-liberation)"
    cat >"$WORK/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$LATIN_FONTS</dir>
  <cachedir>$WORK/fontconfig</cachedir>
</fontconfig>
EOF
    export FONTCONFIG_FILE=$WORK/fonts.conf
    if fc-list :lang=zh-tw family | grep -q .; then
        fail "a font with Traditional Chinese is still visible: $(fc-list :lang=zh-tw family | head -n1)"
    fi
}

# Starts the program from its folder (copying it there the first time) and
# waits until its window is up and drawn; sets WIN, CX and CY. The first start
# in a Wine session also starts Wine's own services, hence the longer wait.
start_app() {
    if [[ ! -f $APP_DIR/cafelayout.exe ]]; then
        mkdir -p "$APP_DIR"
        cp "$PROGRAM" "$APP_DIR/cafelayout.exe"
    fi
    # setsid: the program and the Wine helpers it starts form a process group
    # whose id is $!, so stop_app can end all of them.
    (cd "$APP_DIR" && exec setsid timeout -k 5 300 wine cafelayout.exe) >>"$WORK/app.log" 2>&1 &
    await_main_window "$!" 60 "the main window"
}

# Ends the program if it still runs, then Wine's session with it, so the next
# test starts a fresh one on its own display.
stop_app() {
    if [[ -n $APP_PID ]]; then
        kill -- "-$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
        APP_PID=
    fi
    timeout 30 wineserver -k 2>/dev/null
    timeout 30 wineserver -w 2>/dev/null
    return 0
}

# filled_pixels IMAGE CENTRE_Y: how many pixels of the 4x4 square at the
# centre of the mode indicator at (23,CENTRE_Y) are not white.
filled_pixels() {
    convert "$1" -crop "4x4+$((CX + 21))+$((CY + $2 - 2))" +repage -colorspace gray -threshold 80% -negate \
        -format '%[fx:round(mean*w*h)]' info:
}

# The Windows style marks the chosen mode item with a dot that is dark, or
# blue under the pointer, and surrounds the focused item's text with dots:
# the centre of the chosen indicator is filled, the other's white.
mode_chosen() {
    local upper lower
    upper=$(filled_pixels "$1" 141)
    lower=$(filled_pixels "$1" 169)
    case $2 in
    design) ((upper == 16 && lower == 0)) && return 0 ;;
    normal) ((lower == 16 && upper == 0)) && return 0 ;;
    esac
    echo "filled pixels at the indicators' centres: design mode $upper, normal mode $lower of 16"
    return 1
}

# ------------------------------------------------------------ start-up

test_startup() {
    start_app

    local title w h
    title=$(xdotool getwindowname "$WIN")
    [[ $title == "$MAIN_TITLE" ]] || fail "window title \"$title\""
    w=$(window_value "$WIN" Width)
    h=$(window_value "$WIN" Height)
    [[ ${w}x$h == 695x408 ]] || fail "client area ${w}x$h, not 695x408"

    take_shot
    convert "$SHOT" -crop "${w}x$h+$CX+$CY" +repage "$OUT_DIR/windows-startup.png"

    # The mode items show their words: some dark pixels right of each round
    # indicator, and not the same shapes twice (a font without these
    # characters draws one and the same box for each).
    local item name top_y
    for item in "design 122" "normal 157"; do
        read -r name top_y <<<"$item"
        (($(dark_pixels "$SHOT" 38 "$top_y" 80 34) > 40)) || fail "the $name mode item shows no text"
        convert "$SHOT" -crop "80x34+$((CX + 38))+$((CY + top_y))" +repage -colorspace gray -threshold 40% \
            -trim +repage "pgm:$WORK/item-$name.pgm"
    done
    ! cmp -s "$WORK/item-design.pgm" "$WORK/item-normal.pgm" || fail "both mode items show the same shapes"
    mode_chosen "$SHOT" normal >/dev/null || fail "the mode at start: $(mode_chosen "$SHOT" normal)"

    # The markers' captions are Latin, drawn in the same font.
    enter_count 2
    press_ok
    eventually "OK with 2" check_markers "$YELLOW" $(marker_places 1 2)
    (($(dark_pixels "$SHOT" $((PANEL_X + 10)) 10 50 30) > 10)) || fail "the marker PC1 shows no caption"
}

# ------------------------------------------------------------ what a start loads

# The window is painted by the raster engine: a start loads no Direct3D, DXGI
# or OpenGL DLL (Qt's Direct3D 11 back end is imported lazily, its Direct3D 9
# question answered by the program itself), nor the graphics stack Wine
# builds them on. Nor, on the program's main thread, the DLLs of what Qt
# imports lazily for features a start never reaches (file dialogs, access
# checks, shares, sockets, sounds, the session, OLE automation); the Wine
# session booting beside it loads some of them for its own programs.
test_no_graphics_stack() {
    WINEDEBUG=+loaddll start_app
    grep -q 'Loaded L".*cafelayout\.exe"' "$WORK/app.log" || fail "Wine reported no DLL loads: $(cat "$WORK/app.log")"
    local loaded main_thread
    loaded=$(grep -i -o -E 'Loaded L"[^"]*[\\/](d3d[0-9a-z_]*|dxgi|dxcore|opengl32|wined3d|vulkan-1)\.dll"' \
        "$WORK/app.log" || true)
    [[ -z $loaded ]] || fail "the start loaded: $loaded"
    main_thread=$(grep -m1 -o -E '^[0-9a-f]+:trace:loaddll:[a-z_]+ Loaded L"[^"]*cafelayout\.exe"' "$WORK/app.log" |
        cut -d: -f1)
    loaded=$(grep -E "^$main_thread:trace:loaddll:" "$WORK/app.log" | grep -i -o -E \
        'Loaded L"[^"]*[\\/](comdlg32|authz|netapi32|userenv|winmm|ws2_32|wtsapi32|oleaut32)\.dll"' || true)
    [[ -z $loaded ]] || fail "the start loaded: $loaded"
}

# ------------------------------------------------------------ the layout file

test_layout_file() {
    start_app
    ok_two_then_drag_and_save

    # Normal mode: a click marks a marker red, the next one yellow again.
    choose_mode normal
    panel_click 250 130
    eventually "a click on PC2 in normal mode" check_colour_box "$RED" "240 120 50 30"
    panel_click 275 140
    eventually "a second click on PC2" check_colour_box "$RED" none

    # Exit, then Yes: the program ends with status 0 and leaves the file as it was.
    press_exit
    wait_for_window "$QUESTION_TITLE"
    xdotool key Return
    expect_app_ends "Yes"
    ((APP_STATUS == 0)) || fail "after Yes the exit code is $APP_STATUS"
    expect_file_content "$SYS_INI" "$WORK/moved.ini" "quitting"
    # Nothing else is left beside the program: no temporary or lock file.
    local left
    left=$(cd "$APP_DIR" && echo *)
    [[ $left == "cafelayout.exe sys.ini" ]] || fail "beside the program after saving: $left"

    # A new run loads the saved places.
    start_app
    press_load
    eventually "Load" check_markers "$YELLOW" 10 10 240 120
}

# ------------------------------------------------------------ a read-only file

test_read_only() {
    mkdir -p "$APP_DIR"
    cp "$GUI_DIR/two-markers.ini" "$SYS_INI"
    chmod a-w "$SYS_INI"    # the read-only attribute, as Windows programs see it
    start_app
    enter_count 5
    press_ok
    wait_for_window "$BOX_TITLE"
    wait_until_drawn "$BOX" "the error box"
    xdotool key Return
    poll 10 window_gone "$BOX_TITLE" || fail "Enter did not close the error box"
    expect_app_running "after the error box"
    # OK replaced the markers before its save failed; the file is untouched.
    eventually "OK with 5" check_markers "$YELLOW" $(marker_places 1 5)
    cmp -s "$SYS_INI" "$GUI_DIR/two-markers.ini" || fail "the read-only sys.ini was changed"

    press_save
    wait_for_window "$BOX_TITLE"
    xdotool key Return
    poll 10 window_gone "$BOX_TITLE" || fail "Enter did not close the second error box"
    cmp -s "$SYS_INI" "$GUI_DIR/two-markers.ini" || fail "Save changed the read-only sys.ini"
}

# ------------------------------------------------------------ a JPEG floor plan

test_floorplan_jpeg() {
    mkdir -p "$APP_DIR"
    # A photo-like picture as large as the picture area, every pixel its own,
    # with full colour resolution (no halved chroma that decoders may smooth
    # apart): shown pixel for pixel.
    convert -seed 7 -size 561x406 plasma:fractal -quality 92 -sampling-factor 1x1 "$APP_DIR/floorplan.jpg"
    convert "$APP_DIR/floorplan.jpg" -crop "$((PANEL_W - 2))x$((PANEL_H - 2))+0+0" +repage "$WORK/expected.png"
    start_app
    eventually "the JPEG floor plan" check_jpeg_shown
    ! find_window "$BOX_TITLE" >/dev/null || fail "an error box came up for a good JPEG picture"
    enter_count 2
    press_ok
    eventually "OK with 2 over the JPEG plan" check_markers "$YELLOW" $(marker_places 1 2)
    park_pointer
    take_shot
    convert "$SHOT" -crop "695x408+$CX+$CY" +repage "$OUT_DIR/windows-floorplan-jpeg.png"
}

# The panel shows the decoded picture from (1,1), pixel for pixel, as
# ImageMagick decodes it: both use libjpeg-turbo's exact integer transform.
check_jpeg_shown() {
    local differ
    crop "$1" $((PANEL_X + 1)) 1 $((PANEL_W - 2)) $((PANEL_H - 2)) "$WORK/shown.png"
    differ=$(compare -metric AE "$WORK/shown.png" "$WORK/expected.png" null: 2>&1) || true
    [[ $differ == 0 ]] && return 0
    echo "$differ of $((PANEL_W - 2))x$((PANEL_H - 2)) pixels differ from floorplan.jpg as decoded by ImageMagick"
    return 1
}

# ------------------------------------------------------------ large floor plans

# A plan as operators have it, under a name they give it (any letter case):
# shown whole at W x H, upright, with the markers over it.
show_large_plan() { # NAME W H SHOT_NAME
    start_app
    eventually "$1 shown whole" check_plan_whole "$2" "$3"
    ! find_window "$BOX_TITLE" >/dev/null || fail "an error box came up for $1"
    enter_count 2
    press_ok
    eventually "OK with 2 over $1" check_markers "$YELLOW" $(marker_places 1 2)
    park_pointer
    take_shot
    convert "$SHOT" -crop "695x408+$CX+$CY" +repage "$OUT_DIR/windows-floorplan-$4.png"
}

test_floorplan_photo() {
    mkdir -p "$APP_DIR"
    make_photo "$APP_DIR/floorplan.jpeg"
    show_large_plan floorplan.jpeg 305 406 photo
}

test_floorplan_scan() {
    mkdir -p "$APP_DIR"
    make_scan "$APP_DIR/FloorPlan.PNG"
    show_large_plan FloorPlan.PNG 561 397 scan
}

# floorplan.png.png alone, as renaming with hidden extensions leaves it: the
# error box, and the built-in plan stays.
test_floorplan_misnamed() {
    mkdir -p "$APP_DIR"
    convert -size 40x30 xc:red "PNG24:$APP_DIR/floorplan.png.png"
    start_app
    wait_for_window "$BOX_TITLE"
    xdotool key Return
    poll 10 window_gone "$BOX_TITLE" || fail "Enter did not close the error box"
    take_shot
    check_no_marker "$SHOT" "$RED" 0 0 || fail "the misnamed file was shown"
}

# ------------------------------------------------------------ Exit during a slow picture

readonly SLOW_JPEG_SCANS=100
readonly SLOW_JPEG_ENDS=6

# make_slow_jpeg FILE: a 6000 x 6000 grey progressive JPEG of 100 scans, the
# most the program takes, whose decode takes seconds (3 s on Linux): detail in
# every block, ImageMagick's scans, the second of them (the first of the fine
# detail) sent again and again.
make_slow_jpeg() {
    local few=$WORK/few-scans.jpg n
    convert -size 240x240 xc: -fx '((floor(i/24)+floor(j/24))%2 ? 200+(i+j)%40 : 40+(i*7+j*13)%32)/255' \
        -colorspace Gray "$WORK/tile.png"
    convert -size 6000x6000 "tile:$WORK/tile.png" -colorspace Gray -quality 75 -interlace JPEG "$few"
    local -a starts
    mapfile -t starts < <(LC_ALL=C grep -obUaP '\xFF\xDA' "$few" | cut -d: -f1)
    ((${#starts[@]} >= 3)) || fail "ImageMagick wrote ${#starts[@]} scans, not a progressive JPEG"
    local bytes=(dd "if=$few" "iflag=skip_bytes,count_bytes" status=none)
    "${bytes[@]}" skip="${starts[1]}" count="$((starts[2] - starts[1]))" of="$WORK/scan"
    {
        "${bytes[@]}" count="${starts[2]}"
        for ((n = ${#starts[@]}; n < SLOW_JPEG_SCANS; n++)); do
            cat "$WORK/scan"
        done
        "${bytes[@]}" skip="${starts[2]}"
    } >"$1"
}

# Exit answered with Yes while the floor plan is still being decoded, again
# and again, a little later each time: the program ends each time with status
# 0, and no exception ends it. The time from Yes to the end is shown.
test_exit_during_decode() {
    mkdir -p "$APP_DIR"
    make_slow_jpeg "$APP_DIR/floorplan.jpg"
    local n start
    for ((n = 1; n <= SLOW_JPEG_ENDS; n++)); do
        : >"$WORK/app.log"
        start_app
        sleep "$(((n - 1) / 4)).$(((n - 1) % 4 * 25))"
        press_exit
        wait_for_window "$QUESTION_TITLE"
        start=$(date +%s%N)
        xdotool key Return
        expect_app_ends "end $n: Exit, Yes during the decode"
        echo "end $n: the process ended $((($(date +%s%N) - start) / 1000000)) ms after Yes"
        ((APP_STATUS == 0)) || fail "end $n: after Yes the exit code is $APP_STATUS: $(cat "$WORK/app.log")"
        ! grep -Eq 'terminate called|bad_alloc' "$WORK/app.log" || fail "end $n: $(cat "$WORK/app.log")"
        stop_app
    done
}

# ------------------------------------------------------------ a renamed program

# The name a browser gives a second download of the program.
readonly RENAMED='網咖佈置 (2).exe'
# Its boxes' caption, as a pattern for find_window (an extended regular
# expression, where parentheses are literal only when escaped).
readonly RENAMED_TITLE='網咖佈置 \(2\)'
readonly RENAMED_STARTS=5

# start_renamed: starts the program under its second-download name from its
# folder, in a new Wine session, and waits until its window is drawn.
start_renamed() {
    if [[ ! -f $APP_DIR/$RENAMED ]]; then
        mkdir -p "$APP_DIR"
        cp "$PROGRAM" "$APP_DIR/$RENAMED"
    fi
    (cd "$APP_DIR" && exec setsid timeout -k 5 300 wine "$RENAMED") >>"$WORK/app.log" 2>&1 &
    await_main_window "$!" 60 "the main window of $RENAMED"
}

test_renamed_starts() {
    local n
    for ((n = 1; n <= RENAMED_STARTS; n++)); do
        start_renamed
        # The validation box takes the program's name as its caption.
        enter_count ''
        press_ok
        wait_for_window "$RENAMED_TITLE"
        xdotool key Return
        poll 10 window_gone "$RENAMED_TITLE" || fail "start $n: Enter did not close the box"
        press_exit
        wait_for_window "$QUESTION_TITLE"
        xdotool key Return
        expect_app_ends "start $n: Exit, Yes"
        ((APP_STATUS == 0)) || fail "start $n: after Yes the exit code is $APP_STATUS"
        stop_app
    done
    [[ ! -e $SYS_INI ]] || fail "a sys.ini was written, though nothing was saved"
}

# ------------------------------------------------------------ a start that fails

# A window system that cannot start (here a platform plugin the program does
# not have) is named in one error box captioned with the program's name, and
# kept in the Windows event log; the program ends with status 1 when the box
# is closed.
test_failed_start() {
    mkdir -p "$APP_DIR"
    cp "$PROGRAM" "$APP_DIR/$RENAMED"
    # Wine writes what a program puts in the event log to its own error
    # output, on the eventlog channel.
    (cd "$APP_DIR" && WINEQT_QPA_PLATFORM=no-such-platform WINEDEBUG=err+eventlog \
        exec setsid timeout -k 5 300 wine "$RENAMED") >>"$WORK/app.log" 2>&1 &
    APP_PID=$!
    wait_for_window "$RENAMED_TITLE"
    wait_until_drawn "$BOX" "the error box"
    ! find_main_window || fail "the main window came up"
    # The stop icon's red.
    window_image "$BOX" "$WORK/box.ppm"
    convert "$WORK/box.ppm" "$OUT_DIR/windows-failed-start.png"
    (($(convert "$WORK/box.ppm" -fuzz 20% -fill black +opaque red -fill white -opaque red \
        -format '%[fx:round(mean*w*h)]' info:) > 20)) || fail "the error box shows no stop icon"
    xdotool key Return
    expect_app_ends "Enter on the error box"
    ((APP_STATUS == 1)) || fail "the failed start ended with status $APP_STATUS, not 1"
    # Wine shows the start of the entry; the program's words are escaped.
    grep -q 'err:eventlog:.*\\7a0b\\5f0f\\7121\\6cd5\\555f\\52d5.*no Qt platform plugin could be initialized' \
        "$WORK/app.log" || fail "the event log has no entry with the reason: $(cat "$WORK/app.log")"
    grep -q '^網咖佈置 (2): 程式無法啟動。' "$WORK/app.log" || fail "the error output has no line with the reason"
}

# ------------------------------------------------------------ like the Linux window

# The texts compared, as areas of the client area: the count label, OK and
# Reset, the three picture buttons' captions (below their glyphs) at start,
# then the two markers OK with 2 makes.
readonly CONTROL_AREAS=("新增台數 8 16 81 16" "OK 32 48 67 25" "Reset 32 88 67 25"
    "Load 34 238 53 17" "Save 34 310 53 17" "Exit 34 382 53 17")
readonly MARKER_AREAS=("PC1 $((PANEL_X + 10)) 10 50 30" "PC2 $((PANEL_X + 65)) 10 50 30")

# dark_weight IMAGE X Y W H: how many pixels of the area are darker than
# middle grey: the strokes of a text drawn dark count, thin grey ones do not.
dark_weight() {
    convert "$1" -crop "$4x$5+$((CX + $2))+$((CY + $3))" +repage -colorspace gray -threshold 50% -negate \
        -format '%[fx:round(mean*w*h)]' info:
}

# measure_window WHO: the weights of the areas in the window on screen, into
# $WORK/WHO.weights (one "NAME DARK" a line); keeps the pictures.
# Adds the dark weight of each area ("name x y w h") of the last screenshot
# to WHO's list.
weigh_areas() {
    local who=$1 area name x y w h
    shift
    for area in "$@"; do
        read -r name x y w h <<<"$area"
        echo "$name $(dark_weight "$SHOT" "$x" "$y" "$w" "$h")" >>"$WORK/$who.weights"
    done
}

measure_window() {
    local who=$1
    : >"$WORK/$who.weights"
    park_pointer
    take_shot
    weigh_areas "$who" "${CONTROL_AREAS[@]}"
    convert "$SHOT" -crop "129x408+$CX+$CY" +repage "$OUT_DIR/like-linux-$who-controls.png"
    enter_count 2
    press_ok
    eventually "OK with 2 in the $who window" check_markers "$YELLOW" $(marker_places 1 2)
    park_pointer
    take_shot
    weigh_areas "$who" "${MARKER_AREAS[@]}"
    convert "$SHOT" -crop "$((PANEL_X + 130))x60+$CX+$CY" +repage "$OUT_DIR/like-linux-$who-markers.png"
}

# The Linux build in a folder of its own, with the host's fonts (its own
# family among them), as a Linux desktop shows it.
start_linux_program() {
    mkdir -p "$WORK/linux"
    cp "$CAFELAYOUT_LINUX_PROGRAM" "$WORK/linux/cafelayout"
    (cd "$WORK/linux" && exec env -u FONTCONFIG_FILE setsid dbus-run-session -- ./cafelayout) >>"$WORK/app.log" 2>&1 &
    await_main_window "$!" "$WAIT" "the Linux program's window"
}

test_like_linux() {
    [[ -x ${CAFELAYOUT_LINUX_PROGRAM:-} ]] ||
        fail "CAFELAYOUT_LINUX_PROGRAM names no program: \"${CAFELAYOUT_LINUX_PROGRAM:-}\" (make build makes it)"
    start_linux_program
    measure_window linux
    local linux_window=$WIN
    press_exit
    wait_for_window "$QUESTION_TITLE"
    xdotool key Return
    expect_app_ends "the Linux program's Exit, Yes"
    poll "$WAIT" window_destroyed "$linux_window" || fail "the Linux program's window stayed"

    start_app
    measure_window windows

    # The same font file drawn by FreeType on both: each text has as many dark
    # pixels as in the Linux window, within 20 % (what the two builds' hinting
    # leaves: 0.87 to 1.13 of them measured; Windows' own engine, thin and
    # grey, gave 0.44 to 0.75: half of them for the count label, OK and Load).
    local name dark _ linux bad=0
    while read -r name dark _ linux; do
        echo "$name: $dark dark pixels, $linux in the Linux window"
        if ((dark * 100 < linux * 80 || dark * 100 > linux * 120)); then
            echo "  $name: not within 20 % of the Linux window's"
            bad=1
        fi
    done < <(paste -d' ' "$WORK/windows.weights" "$WORK/linux.weights")
    ((bad == 0)) || fail "the Windows window's texts are not drawn like the Linux window's"
}

case $CASE in
startup | no_graphics_stack | layout_file | read_only | floorplan_jpeg | floorplan_photo | floorplan_scan | \
    floorplan_misnamed | exit_during_decode | renamed_starts | failed_start | like_linux) ;;
*) fail "no case \"$CASE\"" ;;
esac
hide_host_fonts
use_wine_prefix "$PREFIX"
# Wine keeps every font file it has seen in its registry and loads them again:
# a prefix once used with the host's fonts shown is made anew.
# shellcheck disable=SC1003  # backslashes as the registry files write them
if grep -hF '="Z:' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | grep -qvF '\\liberation\\'; then
    rm -rf "$WINEPREFIX"
    use_wine_prefix "$PREFIX"
fi
start_display
"test_$CASE"
echo "PASS: $CASE"
