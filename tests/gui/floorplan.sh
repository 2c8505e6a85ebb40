#!/usr/bin/env bash
# The operator's own floor plan in a real window: the program copied into a
# fresh folder with a plan beside it, started under Xvfb and openbox.
#
# Usage: floorplan.sh CASE PROGRAM OUTPUT_FOLDER
#   CASE           shown    (a picture as large as the picture area: it fills
#                            the layout panel from (1,1), pixel for pixel)
#                  photo    (a phone photo, floorplan.jpeg: shown whole, upright)
#                  scan     (a scanned plan, FloorPlan.PNG: shown whole)
#                  refused  (not a picture: the error box, then the window works)
#                  misnamed (floorplan.png.png alone: the error box)
#   PROGRAM        the built cafelayout executable
#   OUTPUT_FOLDER  receives floorplan-CASE.png, and CASE-failure.png on failure

if (($# != 3)); then
    echo "usage: $0 CASE PROGRAM OUTPUT_FOLDER" >&2
    exit 2
fi
CASE=$1
PROGRAM=$(realpath "$2")
OUT_DIR=$(realpath "$3")

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

# The window with its frame, for a person to look at.
keep_window_shot() {
    local left right top bottom
    read -r left right top bottom < <(frame_extents "$WIN")
    take_shot
    convert "$SHOT" -crop "$((695 + left + right))x$((408 + top + bottom))+$((CX - left))+$((CY - top))" +repage \
        "$OUT_DIR/floorplan-$CASE.png"
}

# The panel shows the picture pixel for pixel from (1,1), as far as it reaches.
check_picture_shown() {
    local differ
    crop "$1" $((PANEL_X + 1)) 1 $((PANEL_W - 2)) $((PANEL_H - 2)) "$WORK/shown.png"
    convert "$APP_DIR/floorplan.png" -crop "$((PANEL_W - 2))x$((PANEL_H - 2))+0+0" +repage "$WORK/expected.png"
    differ=$(compare -metric AE "$WORK/shown.png" "$WORK/expected.png" null: 2>&1) || true
    [[ $differ == 0 ]] && return 0
    echo "$differ of $((PANEL_W - 2))x$((PANEL_H - 2)) pixels differ from floorplan.png"
    return 1
}

test_shown() {
    mkdir -p "$APP_DIR"
    # As large as the picture area, every pixel its own: a shift or a scaling shows.
    convert -seed 7 -size 561x406 plasma:fractal -depth 8 "PNG24:$APP_DIR/floorplan.png"
    start_app
    eventually "the own floor plan" check_picture_shown
    ! find_window "$BOX_TITLE" >/dev/null || fail "an error box came up for a good picture"

    # Markers stand over it as over the built-in one.
    enter_count 2
    press_ok
    eventually "OK with 2" check_markers "$YELLOW" 10 10 65 10
    park_pointer
    keep_window_shot
}

# A large plan, as operators have them, under a name they give it: shown
# whole at W x H, upright, and the markers over it as over any.
show_large_plan() { # NAME W H
    start_app
    eventually "$1 shown whole" check_plan_whole "$2" "$3"
    ! find_window "$BOX_TITLE" >/dev/null || fail "an error box came up for $1"
    enter_count 2
    press_ok
    eventually "OK with 2 over $1" check_markers "$YELLOW" 10 10 65 10
    park_pointer
    keep_window_shot
}

test_photo() {
    mkdir -p "$APP_DIR"
    make_photo "$APP_DIR/floorplan.jpeg"
    show_large_plan floorplan.jpeg 305 406
}

test_scan() {
    mkdir -p "$APP_DIR"
    make_scan "$APP_DIR/FloorPlan.PNG"
    show_large_plan FloorPlan.PNG 561 397
}

# Starts the program, which shows an error box over its window; keeps a
# screenshot of it, and closes it with Enter.
close_error_box() {
    start_app
    wait_for_window "$BOX_TITLE"
    find_main_window || fail "the main window is not up behind the error box"
    take_shot
    cp "$SHOT" "$OUT_DIR/floorplan-$CASE-box.png"
    xdotool key Return
    poll 10 window_gone "$BOX_TITLE" || fail "the error box did not close"
}

test_misnamed() {
    mkdir -p "$APP_DIR"
    convert -size 40x30 xc:red "PNG24:$APP_DIR/floorplan.png.png"
    close_error_box
    # The built-in plan stays: none of the file's red in the panel.
    take_shot
    check_no_marker "$SHOT" "$RED" 0 0 || fail "the misnamed file was shown"
}

test_refused() {
    mkdir -p "$APP_DIR"
    echo 'not a picture' >"$APP_DIR/floorplan.png"
    close_error_box
    poll 10 window_active "$WIN" || fail "the main window did not get the keyboard back"

    # The count field has the keyboard, as at any start.
    xdotool type 3
    xdotool key Tab space # on to OK, pressed
    eventually "OK with 3 after the error" check_markers "$YELLOW" 10 10 65 10 120 10
    [[ $(cat "$APP_DIR/floorplan.png") == 'not a picture' ]] || fail "floorplan.png was changed"
    park_pointer
    keep_window_shot
}

case $CASE in
shown | photo | scan | refused | misnamed) ;;
*) fail "no case \"$CASE\"" ;;
esac
start_display
"test_$CASE"
echo "PASS: floor plan $CASE"
