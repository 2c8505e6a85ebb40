#!/usr/bin/env bash
# shellcheck disable=SC2046  # marker places are lists of numbers, split into words on purpose
# The real-window tests: the built program on a private X display with a
# window manager, worked with the mouse and keyboard as a person would, and
# judged by the screen, the window geometry, the layout file and exit codes.
#
# Usage: run.sh CASE PROGRAM OUTPUT_FOLDER
#   CASE           startup | arguments | markers | messages | exit | drag | layout_file
#   PROGRAM        the built cafelayout executable
#   OUTPUT_FOLDER  receives startup.png, and CASE-failure.png when a case fails

if (($# != 3)); then
    echo "usage: $0 CASE PROGRAM OUTPUT_FOLDER" >&2
    exit 2
fi
CASE=$1
PROGRAM=$(realpath "$2")
OUT_DIR=$(realpath "$3")

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

SYS_INI=$APP_DIR/sys.ini

# expect WHAT CHECK ARGS...: CHECK passes on the latest screenshot.
expect() {
    local what=$1 report
    shift
    report=$("$1" "$SHOT" "${@:2}") || fail "$what: $report"
}

# The floor plan is shown pixel for pixel at (1,1) in the layout panel, as far
# as the panel's border lets it be seen, with nothing over it.
check_plan_shown() {
    local size w h differ
    size=$(identify -format '%w %h' "$RESOURCES/floor-plan.bmp")
    w=$((${size% *} < PANEL_W - 2 ? ${size% *} : PANEL_W - 2))
    h=$((${size#* } < PANEL_H - 2 ? ${size#* } : PANEL_H - 2))
    crop "$1" $((PANEL_X + 1)) 1 "$w" "$h" "$WORK/plan-shown.png"
    convert "$RESOURCES/floor-plan.bmp" -crop "${w}x$h+0+0" +repage "$WORK/plan.png"
    differ=$(compare -metric AE "$WORK/plan-shown.png" "$WORK/plan.png" null: 2>&1) || true
    [[ $differ == 0 ]] && return 0
    echo "$differ of ${w}x$h pixels differ from the floor plan"
    return 1
}

# histogram IMAGE [OPERATIONS...]: "count;r,g,b" for each colour of the image.
histogram() {
    convert "$@" -format %c histogram:info: | sed -E 's/^ *([0-9]+): *\(([^)]*)\).*/\1;\2/; s/ //g'
}

# check_glyph IMAGE TOP GLYPH: the 57x57 picture button at (32,TOP) shows every
# colour of the glyph at least as often as the glyph has it, except the one
# that is see-through there (the colour of its bottom-left pixel).
check_glyph() {
    local image=$1 top=$2 glyph=$3 clear count colour bad=0
    local -A shown=()
    clear=$(convert "$glyph" -format '%[fx:round(255*p{0,h-1}.r)],%[fx:round(255*p{0,h-1}.g)],%[fx:round(255*p{0,h-1}.b)]' info:)
    while IFS=';' read -r count colour; do
        shown[$colour]=$count
    done < <(histogram "$image" -crop "57x57+$((CX + 32))+$((CY + top))" +repage)
    while IFS=';' read -r count colour; do
        [[ $colour != "$clear" ]] || continue
        if ((${shown[$colour]:-0} < count)); then
            echo "$(basename "$glyph"): $colour shown ${shown[$colour]:-0} times, the glyph has it $count times"
            bad=1
        fi
    done < <(histogram "$glyph")
    return "$bad"
}

# ------------------------------------------------------------ start-up

test_startup() {
    start_app

    local title
    title=$(xdotool getwindowname "$WIN")
    [[ $title == "$MAIN_TITLE" ]] || fail "window title \"$title\""

    local w h left right top bottom
    w=$(window_value "$WIN" Width)
    h=$(window_value "$WIN" Height)
    [[ ${w}x$h == 695x408 ]] || fail "client area ${w}x$h, not 695x408"
    read -r left right top bottom < <(frame_extents "$WIN")
    [[ $((CX - left)),$((CY - top)) == 209,105 ]] ||
        fail "the window's outer top-left corner is at $((CX - left)),$((CY - top)), not 209,105"

    take_shot
    convert "$SHOT" -crop "$((w + left + right))x$((h + top + bottom))+$((CX - left))+$((CY - top))" +repage \
        "$OUT_DIR/startup.png"

    expect "the layout panel at start" check_plan_shown
    local button name top_y
    for button in "Load 200" "Save 272" "Exit 344"; do
        read -r name top_y <<<"$button"
        expect "the $name button" check_glyph "$top_y" "$RESOURCES/glyph-${name,,}.bmp"
    done

    # The mode items show their words: some dark pixels right of each round
    # indicator, and not the same shapes twice (a font without these
    # characters draws one and the same box for each).
    local item
    for item in "design 122" "normal 157"; do
        read -r name top_y <<<"$item"
        (($(dark_pixels "$SHOT" 38 "$top_y" 80 34) > 40)) || fail "the $name mode item shows no text"
        convert "$SHOT" -crop "80x34+$((CX + 38))+$((CY + top_y))" +repage -colorspace gray -threshold 40% \
            -trim +repage "pgm:$WORK/item-$name.pgm"
    done
    ! cmp -s "$WORK/item-design.pgm" "$WORK/item-normal.pgm" || fail "both mode items show the same shapes"
    expect "the mode at start" mode_chosen normal
}

# ------------------------------------------------------------ the command line

# window_state IMAGE: the main window's title, place and size, and its client
# area into IMAGE, the count field's blinking cursor painted over.
window_state() {
    window_image "$WIN" "$WORK/state.ppm"
    convert "$WORK/state.ppm" -fill black -draw "rectangle 86,14 125,38" "$1"
    echo "title \"$(xdotool getwindowname "$WIN")\", client area at $CX,$CY," \
        "$(window_value "$WIN" Width)x$(window_value "$WIN" Height)"
}

# The program takes no arguments: none of the toolkit's options (a mirrored
# layout, another style, platform, style sheet, title or geometry) changes
# what it shows.
test_arguments() {
    printf '* { background: red; color: red; }\n' >"$WORK/red.qss"
    park_pointer
    start_app
    local plain state arguments
    plain=$(window_state "$WORK/plain.ppm")
    stop_app
    for arguments in "-reverse" "-style windows" "-platform offscreen" "-stylesheet $WORK/red.qss" \
        "-qwindowtitle other" "-qwindowgeometry 300x200+0+0" "-geometry 300x200+0+0" "-title other"; do
        # shellcheck disable=SC2086  # the options are words
        start_app $arguments
        state=$(window_state "$WORK/now.ppm")
        [[ $state == "$plain" ]] || fail "started with \"$arguments\": $state; without: $plain"
        cmp -s "$WORK/plain.ppm" "$WORK/now.ppm" || fail "started with \"$arguments\", the window looks different"
        stop_app
    done
}

# ------------------------------------------------------------ OK and Reset

test_markers() {
    start_app
    enter_count 12
    press_ok
    eventually "OK with 12" check_markers "$YELLOW" $(marker_places 1 12)
    expect "OK with 12" check_no_marker "$YELLOW" $(marker_place 13)
    wait_for_file "$SYS_INI" "OK with 12"
    poll "$WAIT" grep -qx $'count=13\r' "$SYS_INI" || fail "OK with 12: sys.ini says $(grep count= "$SYS_INI")"
    (($(grep -c '^\[PC' "$SYS_INI") == 12)) || fail "OK with 12: sys.ini has $(grep -c '^\[PC' "$SYS_INI") marker sections"

    press_reset
    eventually "Reset" check_colour_box "$YELLOW" none
    expect "Reset" check_plan_shown

    # The most markers, six full rows; then OK replaces them with its own.
    enter_count 60
    press_ok
    eventually "OK with 60" check_markers "$YELLOW" $(marker_places 1 60)
    expect "OK with 60" check_colour_box "$YELLOW" "10 10 545 205"
    poll "$WAIT" grep -qx $'count=61\r' "$SYS_INI" || fail "OK with 60: sys.ini says $(grep count= "$SYS_INI")"

    enter_count 1
    press_ok
    eventually "OK with 1 after 60" check_colour_box "$YELLOW" "10 10 50 30"
}

# ------------------------------------------------------------ message boxes

test_messages() {
    start_app
    enter_count 5
    press_ok
    eventually "OK with 5" check_markers "$YELLOW" $(marker_places 1 5)

    # label | what is typed ("-": nothing, the field as OK left it) | the kind of box
    local cases=(
        "after OK|-|empty"
        "empty||empty"
        "61|61|range"
        "0|0|range"
        "-5|-5|range"
        "abc|abc|error"
    )
    local row label typed kind labels=() kinds=()
    for row in "${cases[@]}"; do
        IFS='|' read -r label typed kind <<<"$row"
        [[ $typed == - ]] || enter_count "$typed"
        press_ok
        park_pointer
        wait_for_window "$BOX_TITLE"
        wait_until_drawn "$BOX" "the box for \"$label\""
        cp "$WORK/settle-$BOX.ppm" "$WORK/box-${#labels[@]}.ppm"
        xdotool key Return
        poll "$WAIT" window_gone "$BOX_TITLE" || fail "\"$label\": Enter did not close the box"
        expect_app_running "\"$label\""
        eventually "\"$label\": the markers" check_markers "$YELLOW" $(marker_places 1 5)
        expect "\"$label\": the markers" check_no_marker "$YELLOW" $(marker_place 6)
        window_gone "$BOX_TITLE" || fail "\"$label\": a second box followed"
        labels+=("$label")
        kinds+=("$kind")
    done

    # One message for each kind of mistake, a different one for each kind.
    local i j same
    for ((i = 0; i < ${#labels[@]}; i++)); do
        for ((j = i + 1; j < ${#labels[@]}; j++)); do
            same=no
            cmp -s "$WORK/box-$i.ppm" "$WORK/box-$j.ppm" && same=yes
            if [[ ${kinds[i]} == "${kinds[j]}" && $same == no ]]; then
                fail "\"${labels[i]}\" and \"${labels[j]}\" should show the same box, but the boxes differ"
            elif [[ ${kinds[i]} != "${kinds[j]}" && $same == yes ]]; then
                fail "\"${labels[i]}\" and \"${labels[j]}\" show the same box"
            fi
        done
    done
}

# ------------------------------------------------------------ quitting

# window_moved_from WINDOW X: the window's left edge is no longer at X.
window_moved_from() {
    local now
    now=$(window_value "$1" 'Absolute upper-left X' 2>/dev/null) && [[ $now != "$2" ]]
}

# window_changed_or_gone WINDOW IMAGE: the window is gone, or looks other
# than IMAGE.
window_changed_or_gone() {
    ! window_image "$1" "$WORK/now.ppm" || ! cmp -s "$WORK/now.ppm" "$2"
}

test_exit() {
    start_app
    enter_count 3
    press_ok
    eventually "OK with 3" check_markers "$YELLOW" $(marker_places 1 3)
    wait_for_file "$SYS_INI" "OK with 3"
    rm "$SYS_INI"

    press_exit
    wait_for_window "$QUESTION_TITLE"
    local question=$BOX x
    # Neither the window manager's close request nor Esc answers it.
    xdotool key alt+F4
    # Moving the box also goes through the window manager: once it has moved,
    # the close request has been passed on to the program.
    x=$(window_value "$question" 'Absolute upper-left X') || fail "the close request closed the question"
    xdotool windowmove "$question" $((x + 40)) 300 || fail "the close request closed the question"
    poll "$WAIT" window_moved_from "$question" "$x" ||
        fail "the question did not move"
    wait_until_drawn "$question" "the question, moved"
    cp "$WORK/settle-$question.ppm" "$WORK/question-before.ppm"
    # Tab moves the focus to No, which shows: by then Esc has been handled.
    xdotool key Escape Tab
    poll "$WAIT" window_changed_or_gone "$question" "$WORK/question-before.ppm" ||
        fail "Tab did not move the focus in the question"
    find_window "$QUESTION_TITLE" >/dev/null || fail "Esc or the close request closed the question"

    # No: nothing changes.
    xdotool key alt+n
    poll "$WAIT" window_gone "$QUESTION_TITLE" || fail "No did not close the question"
    expect_app_running "after No"
    eventually "after No" check_markers "$YELLOW" $(marker_places 1 3)
    [[ ! -e $SYS_INI ]] || fail "No wrote sys.ini"

    # Yes, the default button: the program ends, with no layout file written.
    press_exit
    wait_for_window "$QUESTION_TITLE"
    xdotool key Return
    expect_app_ends "Yes"
    ((APP_STATUS == 0)) || fail "after Yes the exit code is $APP_STATUS"
    [[ ! -e $SYS_INI ]] || fail "quitting wrote sys.ini"

    # The window's close box ends the program at once, with no question.
    local way left right top bottom
    for way in alt+F4 close-button; do
        start_app
        activate_main_window
        case $way in
        alt+F4) xdotool key alt+F4 ;;
        close-button)
            # openbox's theme puts the close button last in the title bar,
            # 12 pixels left of the frame's right edge.
            read -r left right top bottom < <(frame_extents "$WIN")
            xdotool mousemove $((CX + 695 + right - 12)) $((CY - top + top / 2)) click 1
            ;;
        esac
        expect_app_ends "closing the window by $way"
        ((APP_STATUS == 0)) || fail "closing the window by $way: exit code $APP_STATUS"
    done
}

# ------------------------------------------------------------ dragging and marking

# check_marker_inside IMAGE: the one yellow marker stands whole inside the
# layout panel, with its left edge at 1 or more.
check_marker_inside() {
    local l t w h
    read -r l t w h < <(colour_box "$1" "$YELLOW")
    if [[ $l == none ]] || ((w != 50 || h != 30 || l < 1 || t < 0 || l + w > PANEL_W || t + h > PANEL_H)); then
        echo "the yellow marker's box is \"$l ${t:-} ${w:-} ${h:-}\""
        return 1
    fi
}

test_drag() {
    start_app
    enter_count 12
    press_ok
    eventually "OK with 12" check_markers "$YELLOW" $(marker_places 1 12)
    choose_mode design

    panel_drag 75 15 175 110 5
    eventually "dragging PC2 by (175,110)" check_markers "$YELLOW" 240 120 $(marker_place 1) $(marker_places 3 12)
    expect "dragging PC2 by (175,110)" check_no_marker "$YELLOW" $(marker_place 2)

    # One marker, PC1 at (10,10), moved in one step by dx,dy, pressed at (35,25).
    # A move that would take an edge past the panel's is dropped for that
    # direction alone. Switching to normal mode after the drag shows when the
    # program has handled it.
    local rows=(
        # dx   dy  left  top
        " -9  -10    1     0"   # the left and top edges are reached
        "-10   40   10    50"   # past the left edge: only the vertical move counts
        "100  -11  110    10"   # past the top edge: only the horizontal move counts
        "503  368  513   378"   # the right and bottom edges are reached
        "504  369   10    10"   # past both: nothing moves
        "504  100   10   110"   # past the right edge
        "200  369  210    10"   # past the bottom edge
    )
    local row dx dy left top
    for row in "${rows[@]}"; do
        read -r dx dy left top <<<"$row"
        enter_count 1
        press_ok
        eventually "OK with 1" check_colour_box "$YELLOW" "10 10 50 30"
        choose_mode design
        panel_drag 35 25 "$dx" "$dy"
        choose_mode normal
        eventually "dragging PC1 by ($dx,$dy)" check_colour_box "$YELLOW" "$left $top 50 30"
    done

    # A drag far past the edges, in many moves: the marker stays inside.
    for row in "-300 -300" "600 450"; do
        read -r dx dy <<<"$row"
        enter_count 1
        press_ok
        eventually "OK with 1" check_colour_box "$YELLOW" "10 10 50 30"
        choose_mode design
        panel_drag 35 25 "$dx" "$dy" 60
        choose_mode normal
        expect "dragging PC1 by ($dx,$dy) in 60 moves" check_marker_inside
    done

    # Normal mode: pressing and moving moves nothing; a click marks a marker
    # red and the next one yellow again. The second click is some way from
    # the first, or the two would make a double click.
    enter_count 1
    press_ok
    eventually "OK with 1" check_colour_box "$YELLOW" "10 10 50 30"
    panel_drag 35 25 150 100 5
    panel_click 20 20
    eventually "a click in normal mode" check_colour_box "$RED" "10 10 50 30"
    expect "a press and move in normal mode, then a click" check_colour_box "$YELLOW" none
    panel_click 45 32
    eventually "a second click in normal mode" check_colour_box "$YELLOW" "10 10 50 30"
    expect "a second click in normal mode" check_colour_box "$RED" none
}

# ------------------------------------------------------------ the layout file

test_layout_file() {
    start_app
    ok_two_then_drag_and_save

    press_exit
    wait_for_window "$QUESTION_TITLE"
    xdotool key Return
    expect_app_ends "Yes"
    expect_file_content "$SYS_INI" "$WORK/moved.ini" "quitting"

    # Load, in a new run: the markers at their saved places.
    start_app
    press_load
    eventually "Load" check_markers "$YELLOW" 10 10 240 120
    expect "Load" check_no_marker "$YELLOW" 65 10

    # Load again after marking PC2: the markers come back yellow.
    panel_click 250 130
    eventually "marking PC2" check_colour_box "$RED" "240 120 50 30"
    press_load
    eventually "Load after marking PC2" check_colour_box "$RED" none
    eventually "Load after marking PC2" check_markers "$YELLOW" 10 10 240 120

    # Save what was loaded: the same bytes again.
    rm "$SYS_INI"
    press_save
    expect_file_content "$SYS_INI" "$WORK/moved.ini" "Save after Load"

    # A marker's size comes from the file as well.
    printf '%s\r\n' '[sys]' 'count=2' '[PC1]' 'Caption=PC1' 'Left=300' 'Top=200' 'Width=80' 'Height=40' >"$SYS_INI"
    press_load
    eventually "Load of an 80x40 marker at (300,200)" check_colour_box "$YELLOW" "300 200 80 40"
}

case $CASE in
startup | arguments | markers | messages | exit | drag | layout_file) ;;
*) fail "no case \"$CASE\"" ;;
esac
start_display
"test_$CASE"
echo "PASS: $CASE"
