# shellcheck shell=bash disable=SC2034  # the constants are used by run.sh
# Shared set-up for the real-window tests, sourced by run.sh.
#
# Each test gets a display of its own (Xvfb picks a free number), the openbox
# window manager, a session bus, and a temporary folder holding a lone copy of
# the program, which keeps its layout file sys.ini beside itself. The program
# is driven with xdotool and looked at through screenshots (ImageMagick).
# Every helper process is stopped by its id when the script ends, whatever
# the way it ends, and the temporary folder goes with it.
#
# Coordinates given to the helpers below are relative to the main window's
# client area unless they say "panel": those are relative to the layout panel.

set -euo pipefail
export LC_ALL=C.UTF-8

readonly MAIN_TITLE='網咖介面_場地佈置'
readonly BOX_TITLE='cafelayout'      # the program's message and error boxes
readonly QUESTION_TITLE='提示'       # the question asked before quitting
readonly PANEL_X=132 PANEL_W=563 PANEL_H=408
readonly YELLOW=255,255,0 RED=255,0,0

# Seconds to wait for anything the test expects to happen. A check that passes
# returns at once; the margin is for a machine busy with other work (builds,
# other test runs), where a server or the program can take many seconds.
readonly WAIT=60

GUI_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly GUI_DIR RESOURCES=$GUI_DIR/../../resources

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cafelayout-gui.XXXXXX")
readonly WORK APP_DIR=$WORK/app
HELPERS=()      # Xvfb and openbox, stopped last to first
APP_PID=        # dbus-run-session running the program, in a session of its own
APP_STATUS=     # the program's exit code, once it has ended
WIN=            # the main window, and its client area's origin on the screen
CX=0
CY=0
SHOT=           # the latest screenshot
BOX=            # the latest message box or question found

on_exit() {
    local status=$? last_command=$1
    set +e
    if ((status != 0)) && [[ $last_command != exit* ]]; then
        echo "FAIL: a command failed: $last_command" >&2
    fi
    if ((status != 0)) && [[ -n ${DISPLAY:-} ]] && import -silent -window root "$OUT_DIR/$CASE-failure.png" 2>/dev/null; then
        echo "screen at the failure: $OUT_DIR/$CASE-failure.png" >&2
    fi
    if ((status != 0)) && [[ -s $WORK/app.log ]]; then
        echo "--- the program's output:" >&2
        cat "$WORK/app.log" >&2
    fi
    stop_app
    local i
    for ((i = ${#HELPERS[@]} - 1; i >= 0; i--)); do
        kill "${HELPERS[i]}" 2>/dev/null
        wait "${HELPERS[i]}" 2>/dev/null
    done
    rm -rf "$WORK"
    exit "$status"
}
trap 'on_exit "$BASH_COMMAND"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# poll SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails
# (returns 1) once SECONDS have passed.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

require_tools() {
    local tool missing=()
    for tool in Xvfb xauth mcookie openbox xdotool xwininfo xprop import convert compare identify dbus-run-session setsid; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    ((${#missing[@]} == 0)) || fail "missing tools: ${missing[*]} (scripts/install-packages.sh installs them)"
}

# ------------------------------------------------------------ display

wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Xvfb writes the display number it chose, and a line end, to the file once it
# accepts connections; `read` succeeds only on a whole line.
display_reported() {
    local number
    read -r number <"$WORK/display" && [[ $number =~ ^[0-9]+$ ]]
}

server_answers() {
    xwininfo -root >/dev/null 2>&1
}

# wait_for_helper NAME PID LOG CHECK...: waits until CHECK passes. Fails at
# once, showing the helper's log, when the helper has ended, and after WAIT s.
wait_for_helper() {
    local name=$1 pid=$2 log=$3 deadline=$((SECONDS + WAIT))
    shift 3
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || fail "$name ended while starting: $(cat "$log")"
        ((SECONDS < deadline)) || fail "$name was not ready after $WAIT s: $(cat "$log")"
        sleep 0.1
    done
}

# Starts Xvfb on a display number that it picks itself from the free ones (so
# test runs side by side, and other people's, never collide), then openbox on
# it; waits until each is ready. Sets DISPLAY.
start_display() {
    require_tools
    # Settings, caches and the runtime folder stay inside the test's folder.
    export XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache XDG_DATA_HOME=$WORK/data
    export XDG_RUNTIME_DIR=$WORK/runtime
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
    mkdir -m 700 "$XDG_RUNTIME_DIR"

    export XAUTHORITY=$WORK/Xauthority
    local cookie
    cookie=$(mcookie)
    : >"$XAUTHORITY"
    # The server accepts every cookie in its file, whatever display the entry
    # names; the clients' entry is added once the server has chosen its number.
    xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
    : >"$WORK/display"
    # -noreset: the server would otherwise reset when its last client goes
    # (the readiness check below), refusing connections for that moment.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -auth "$XAUTHORITY" \
        3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    local xvfb=$!
    HELPERS+=("$xvfb")
    wait_for_helper Xvfb "$xvfb" "$WORK/xvfb.log" display_reported
    DISPLAY=:$(head -n1 "$WORK/display")
    export DISPLAY
    xauth -q add "$DISPLAY" . "$cookie"
    wait_for_helper Xvfb "$xvfb" "$WORK/xvfb.log" server_answers

    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    HELPERS+=("$!")
    wait_for_helper openbox "$!" "$WORK/openbox.log" wm_running
}

# ------------------------------------------------------------ the program

find_main_window() {
    WIN=$(xdotool search --onlyvisible --name '網咖介面' 2>/dev/null | head -n1)
    [[ -n $WIN ]]
}

# window_value WINDOW FIELD: one value from xwininfo, e.g. "Absolute upper-left X".
window_value() {
    xwininfo -id "$1" | awk -v field="$2:" 'index($0, field) { print $NF; exit }'
}

# frame_extents WINDOW: the window manager's frame around the client area,
# as "left right top bottom".
frame_extents() {
    xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'
}

# window_image WINDOW FILE: the window's client area as the screen shows it,
# as a PPM file. Fails once the window is gone. (import -window ID would wait
# for a click when the window no longer exists.)
window_image() {
    local info x y w h
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    read -r x y w h < <(awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }' <<<"$info")
    import -silent -window root ppm:- | convert - -crop "${w}x$h+$x+$y" +repage "ppm:$2"
}

# window_settled WINDOW: whether the window looks the same as at the last
# call, and shows more than a plain area (a window not yet drawn does not).
window_settled() {
    local last=$WORK/settle-$1.ppm new=$WORK/settle-$1-new.ppm
    window_image "$1" "$new" || return 1
    if [[ -f $last ]] && cmp -s "$last" "$new" && (($(convert "$new" -format %k info:) > 2)); then
        return 0
    fi
    mv "$new" "$last"
    return 1
}

wait_until_drawn() {
    rm -f "$WORK/settle-$1.ppm"
    poll "$WAIT" window_settled "$1" || fail "$2 was not drawn"
}

program_ended() {
    ! kill -0 "$APP_PID" 2>/dev/null
}

# start_app [ARGUMENTS...]: starts the program from its folder (copying it
# there the first time) and waits until its window is up and drawn; sets WIN,
# CX and CY.
start_app() {
    if [[ ! -x $APP_DIR/cafelayout ]]; then
        mkdir -p "$APP_DIR"
        cp "$PROGRAM" "$APP_DIR/cafelayout"
    fi
    # setsid: the program, its bus and dbus-run-session form a process group
    # whose id is $!, so stop_app can end all of them.
    (cd "$APP_DIR" && exec setsid dbus-run-session -- ./cafelayout "$@") >>"$WORK/app.log" 2>&1 &
    await_main_window "$!" "$WAIT" "the main window"
}

# await_main_window PID SECONDS WHAT: the program just started as process
# group PID; waits up to SECONDS for its window, then until it is drawn.
# Sets APP_PID, WIN, CX and CY.
await_main_window() {
    APP_PID=$1
    APP_STATUS=
    poll "$2" find_main_window || fail "$3 did not appear"
    CX=$(window_value "$WIN" 'Absolute upper-left X')
    CY=$(window_value "$WIN" 'Absolute upper-left Y')
    wait_until_drawn "$WIN" "$3"
}

window_destroyed() {
    ! xwininfo -id "$1" >/dev/null 2>&1
}

# Stops the program and its bus; returns once the server has taken its window
# away, so that the next start_app cannot find the old one.
stop_app() {
    [[ -n $APP_PID ]] || return 0
    kill -- "-$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
    if [[ -n $WIN ]]; then
        poll "$WAIT" window_destroyed "$WIN" || echo "the program's window stayed after it was stopped" >&2
        WIN=
    fi
}

# Waits for the program to end by itself; sets APP_STATUS to its exit code.
expect_app_ends() {
    local why=$1
    if ! poll "$WAIT" program_ended; then
        local question=
        find_window "$QUESTION_TITLE" >/dev/null && question=" (the question window is showing)"
        fail "$why: the program is still running$question"
    fi
    APP_STATUS=0
    wait "$APP_PID" || APP_STATUS=$?
    APP_PID=
}

expect_app_running() {
    kill -0 "$APP_PID" 2>/dev/null || fail "$1: the program has ended"
}

# find_window TITLE: prints the visible window with exactly that title.
find_window() {
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [[ -n $id ]] && echo "$id"
}

window_active() {
    [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]
}

window_gone() {
    ! find_window "$1" >/dev/null
}

box_shown() {
    BOX=$(find_window "$1")
}

# wait_for_window TITLE: waits until a window of that title shows and has the
# keyboard; sets BOX to its id.
wait_for_window() {
    BOX=
    poll "$WAIT" box_shown "$1" || fail "no window titled \"$1\" appeared"
    poll "$WAIT" window_active "$BOX" || fail "the window \"$1\" did not get the keyboard"
}

activate_main_window() {
    xdotool windowactivate "$WIN" 2>/dev/null || true
    poll "$WAIT" window_active "$WIN" || fail "the main window did not get the keyboard"
}

# ------------------------------------------------------------ input

click() {
    xdotool mousemove $((CX + $1)) $((CY + $2)) click 1
}

# Moves the pointer out of the way, so no control shows it hovering.
park_pointer() {
    xdotool mousemove 1010 760
}

# drag X Y DX DY [STEPS]: presses the left button at X,Y, moves by DX,DY in
# STEPS even moves and lets go. The program reads the pointer's position when
# it handles the press and each move, so the hand pauses like a person's would.
drag() {
    local x=$((CX + $1)) y=$((CY + $2)) dx=$3 dy=$4 steps=${5:-1} i
    local moves=()
    for ((i = 1; i <= steps; i++)); do
        moves+=(mousemove $((x + dx * i / steps)) $((y + dy * i / steps)) sleep 0.05)
    done
    xdotool mousemove "$x" "$y" sleep 0.2 mousedown 1 sleep 0.3 "${moves[@]}" sleep 0.3 mouseup 1
}

# The controls, at their places in the client area.
enter_count() {
    click 106 26
    xdotool key ctrl+a BackSpace
    [[ -z $1 ]] || xdotool type -- "$1"
}
press_ok()    { click 65 60; }
press_reset() { click 65 100; }
press_load()  { click 60 228; }
press_save()  { click 60 300; }
press_exit()  { click 60 372; }

# A panel point on the screen, for clicking and dragging markers.
panel_click() { click $((PANEL_X + $1)) "$2"; }
panel_drag()  { drag $((PANEL_X + $1)) "$2" "${@:3}"; }

# ------------------------------------------------------------ looking

take_shot() {
    SHOT=$WORK/shot.png
    import -silent -window root "$SHOT"
}

# colours IMAGE X Y [X Y ...]: prints the colour "r,g,b" at each point.
colours() {
    local image=$1 format='' x y
    shift
    while (($#)); do
        x=$((CX + $1)) y=$((CY + $2))
        shift 2
        format+="%[fx:round(255*p{$x,$y}.r)],%[fx:round(255*p{$x,$y}.g)],%[fx:round(255*p{$x,$y}.b)]\n"
    done
    convert "$image" -format "$format" info:
}

# crop IMAGE X Y W H OUT: cuts out an area of the client area.
crop() {
    convert "$1" -crop "$4x$5+$((CX + $2))+$((CY + $3))" +repage "$6"
}

# dark_pixels IMAGE X Y W H: how many pixels of the area are nearly black.
dark_pixels() {
    convert "$1" -crop "$4x$5+$((CX + $2))+$((CY + $3))" +repage -colorspace gray \
        -threshold 40% -format '%[fx:round((1-mean)*w*h)]' info:
}

# colour_box IMAGE COLOUR: the bounding box "left top width height" of the
# layout panel's pixels of exactly COLOUR, or "none".
colour_box() {
    local c="rgb($2)" result
    result=$(convert "$1" -crop "${PANEL_W}x${PANEL_H}+$((CX + PANEL_X))+$CY" +repage \
        -fill black +opaque "$c" -fill white -opaque "$c" \
        -format '%[fx:round(mean*w*h)] %@' info: 2>/dev/null)
    if [[ ${result%% *} == 0 ]]; then
        echo none
    else
        # "WxH+X+Y" -> "X Y W H"
        sed -E 's/.* ([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$/\3 \4 \1 \2/' <<<"$result"
    fi
}

# The checks below look at one screenshot, given first; they print what they
# find wrong and return 1 if anything is. eventually retries them.

# check_markers IMAGE COLOUR LEFT TOP [LEFT TOP ...]: a 50x30 marker of COLOUR
# covers each of the panel boxes: its corner pixels have that colour, the
# pixels just beyond its sides (inside the panel) do not.
check_markers() {
    local image=$1 colour=$2 points=() want=() where=() l t
    shift 2
    while (($#)); do
        l=$1 t=$2
        shift 2
        points+=($((PANEL_X + l)) "$t" $((PANEL_X + l + 49)) "$t" $((PANEL_X + l)) $((t + 29)) $((PANEL_X + l + 49)) $((t + 29)))
        want+=(in in in in)
        where+=("($l,$t) top-left" "($l,$t) top-right" "($l,$t) bottom-left" "($l,$t) bottom-right")
        points+=($((PANEL_X + l - 1)) $((t + 15)) $((PANEL_X + l + 25)) $((t + 30)))
        want+=(out out)
        where+=("($l,$t) left of it" "($l,$t) below it")
        if ((l + 50 < PANEL_W)); then
            points+=($((PANEL_X + l + 50)) $((t + 15)))
            want+=(out)
            where+=("($l,$t) right of it")
        fi
        if ((t > 0)); then
            points+=($((PANEL_X + l + 25)) $((t - 1)))
            want+=(out)
            where+=("($l,$t) above it")
        fi
    done
    local found i=0 bad=0
    while read -r found; do
        if [[ ${want[i]} == in && $found != "$colour" ]]; then
            echo "marker at ${where[i]}: $found, not $colour"
            bad=1
        elif [[ ${want[i]} == out && $found == "$colour" ]]; then
            echo "marker at ${where[i]}: $colour as well: the box is misplaced or too large"
            bad=1
        fi
        i=$((i + 1))
    done < <(colours "$image" "${points[@]}")
    return "$bad"
}

# check_no_marker IMAGE COLOUR LEFT TOP [LEFT TOP ...]: no pixel of COLOUR in
# the 50x30 panel boxes.
check_no_marker() {
    local image=$1 colour=$2 bad=0 n
    shift 2
    while (($#)); do
        n=$(convert "$image" -crop "50x30+$((CX + PANEL_X + $1))+$((CY + $2))" +repage \
            -fill black +opaque "rgb($colour)" -fill white -opaque "rgb($colour)" \
            -format '%[fx:round(mean*w*h)]' info:)
        if ((n > 0)); then
            echo "$n pixels of $colour at the panel box ($1,$2)"
            bad=1
        fi
        shift 2
    done
    return "$bad"
}

# check_colour_box IMAGE COLOUR "LEFT TOP WIDTH HEIGHT": the panel's pixels of
# COLOUR fill exactly that box (or there are none, for "none").
check_colour_box() {
    local found
    found=$(colour_box "$1" "$2")
    [[ $found == "$3" ]] && return 0
    echo "pixels of $2 in the layout panel: $found, not $3"
    return 1
}

# eventually WHAT CHECK ARGS...: takes screenshots until CHECK passes on one;
# fails with CHECK's complaint after WAIT s.
eventually() {
    local what=$1 report deadline=$((SECONDS + WAIT))
    shift
    while :; do
        take_shot
        if report=$("$1" "$SHOT" "${@:2}"); then
            return 0
        fi
        ((SECONDS < deadline)) || fail "$what: $report"
        sleep 0.1
    done
}

# The place of marker N (1..60) as OK lays them out: rows of ten.
marker_place() {
    echo $((10 + 55 * (($1 - 1) % 10))) $((10 + 35 * (($1 - 1) / 10)))
}

# marker_places FIRST LAST: the places of those markers, one after the other.
marker_places() {
    local n
    for ((n = $1; n <= $2; n++)); do marker_place "$n"; done
}

# ------------------------------------------------------------ the mode

# dark pixels in each item's round indicator: the chosen one has a dot.
mode_chosen() {
    local upper lower
    upper=$(dark_pixels "$1" 12 122 26 34)
    lower=$(dark_pixels "$1" 12 157 26 34)
    case $2 in
    design) ((upper > 0 && lower == 0)) && return 0 ;;
    normal) ((lower > 0 && upper == 0)) && return 0 ;;
    esac
    echo "indicator dots: design mode $upper, normal mode $lower dark pixels"
    return 1
}

choose_mode() {
    case $1 in
    design) click 70 145 ;;
    normal) click 70 172 ;;
    esac
    eventually "choosing $1 mode" mode_chosen "$1"
}

# ------------------------------------------------------------ the layout file

wait_for_file() {
    poll "$WAIT" test -s "$1" || fail "$2: $1 was not written"
}

# expect_file_content FILE EXPECTED WHAT: waits (bounded) until FILE holds
# exactly EXPECTED's bytes; shows the difference otherwise.
expect_file_content() {
    if ! poll "$WAIT" cmp -s "$1" "$2"; then
        echo "--- expected (cat -A):" >&2
        cat -A "$2" >&2
        echo "--- found (cat -A):" >&2
        cat -A "$1" >&2 || true
        fail "$3: $(basename "$1") does not hold the expected bytes"
    fi
}

# OK with 2 in an empty folder writes the example file; in design mode PC2 is
# dragged to (240,120), and Save changes its two lines and nothing else.
# Leaves the expected file in $WORK/moved.ini. Needs SYS_INI.
ok_two_then_drag_and_save() {
    enter_count 2
    press_ok
    expect_file_content "$SYS_INI" "$GUI_DIR/two-markers.ini" "OK with 2 in an empty folder"

    choose_mode design
    panel_drag 75 15 175 110 4
    eventually "dragging PC2 to (240,120)" check_markers "$YELLOW" 10 10 240 120
    sed '/^\[PC2\]/,$ { s/^Left=65\r$/Left=240\r/; s/^Top=10\r$/Top=120\r/ }' \
        "$GUI_DIR/two-markers.ini" >"$WORK/moved.ini"
    (($(diff "$GUI_DIR/two-markers.ini" "$WORK/moved.ini" | grep -c '^>') == 2)) || fail "the expected file is wrong"
    press_save
    expect_file_content "$SYS_INI" "$WORK/moved.ini" "Save after dragging PC2"
}

# ------------------------------------------------------------ large floor plans

# The plans operators have, larger than the panel's picture area (561x406):
# white, with a mark in each corner a sixth of each side, red at the top
# left, green at the top right, blue at the bottom left, magenta at the
# bottom right, so a plan cut off, turned or mirrored shows.
readonly CORNER_COLOURS=("255,0,0" "0,255,0" "0,0,255" "255,0,255")
readonly DESKTOP=0,0,0 # the layout panel's own colour

# corner_marked W H: ImageMagick's drawing of such a plan, upright, on stdout
# as a raw picture (MIFF).
corner_marked() {
    local w=$1 h=$2 mw=$(($1 / 6)) mh=$(($2 / 6))
    convert -size "${w}x$h" xc:white \
        -fill red -draw "rectangle 0,0 $((mw - 1)),$((mh - 1))" \
        -fill lime -draw "rectangle $((w - mw)),0 $((w - 1)),$((mh - 1))" \
        -fill blue -draw "rectangle 0,$((h - mh)) $((mw - 1)),$((h - 1))" \
        -fill magenta -draw "rectangle $((w - mw)),$((h - mh)) $((w - 1)),$((h - 1))" miff:-
}

# make_scan OUT: a scanned plan, 4960 x 3508 (A4 at 600 dpi), as a PNG.
make_scan() {
    corner_marked 4960 3508 | convert miff:- -depth 8 "PNG24:$1"
}

# make_photo OUT: a phone photo of the plan: 4032 x 3024 as the camera
# stores it, lying on its side, with the Exif orientation 6 (turn a quarter
# clockwise to show it), so shown upright it is 3024 wide and 4032 high. The
# Exif segment (a big-endian TIFF block of one entry) goes right after the
# JFIF one, where cameras put it.
make_photo() {
    local jpeg=$WORK/stored.jpg app0
    corner_marked 3024 4032 | convert miff:- -rotate -90 -strip -quality 90 "$jpeg"
    [[ $(od -An -tx1 -j2 -N2 "$jpeg" | tr -d ' ') == ffe0 ]] || fail "ImageMagick wrote no JFIF segment first"
    app0=$((0x$(od -An -tx1 -j4 -N2 "$jpeg" | tr -d ' ')))
    {
        head -c $((4 + app0)) "$jpeg"
        printf '\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
        tail -c +$((5 + app0)) "$jpeg"
    } >"$1"
}

# check_plan_whole IMAGE W H: the panel shows a corner-marked plan whole at
# W x H from (1,1): two pixels in from each of its corners the corner's
# colour (within a JPEG's error), its middle white, and the panel's own
# colour just beyond its right or bottom edge.
check_plan_whole() {
    local image=$1 w=$2 h=$3 x0=$((PANEL_X + 1)) found=() i bad=0 want
    local points=($((x0 + 2)) 3 $((x0 + w - 3)) 3 $((x0 + 2)) $((h - 2)) $((x0 + w - 3)) $((h - 2))
        $((x0 + w / 2)) $((1 + h / 2)))
    local wants=("${CORNER_COLOURS[@]}" "255,255,255")
    local where=("top left" "top right" "bottom left" "bottom right" "middle")
    if ((w < PANEL_W - 2)); then
        points+=($((x0 + w)) $((1 + h / 2)))
        wants+=("$DESKTOP")
        where+=("right of it")
    fi
    if ((h < PANEL_H - 2)); then
        points+=($((x0 + w / 2)) $((1 + h)))
        wants+=("$DESKTOP")
        where+=("below it")
    fi
    mapfile -t found < <(colours "$image" "${points[@]}")
    for i in "${!wants[@]}"; do
        if ! colour_near "${found[i]}" "${wants[i]}" 32; then
            echo "plan ${where[i]}: ${found[i]}, not ${wants[i]}"
            bad=1
        fi
    done
    return "$bad"
}

# colour_near R,G,B R,G,B TOLERANCE
colour_near() {
    local a b i
    IFS=, read -r -a a <<<"$1"
    IFS=, read -r -a b <<<"$2"
    for i in 0 1 2; do
        ((a[i] - b[i] <= $3 && b[i] - a[i] <= $3)) || return 1
    done
}
