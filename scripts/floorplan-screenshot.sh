#!/usr/bin/env bash
# Makes docs/floorplan-screenshot.png, the README's picture of the window over
# a café's own floor plan: a 561 x 406 plan drawn here is put beside the built
# program as floorplan.png, the program starts on a private X display, Load
# places twelve stations on its desks from a sys.ini written here, and two of
# them are marked. With --scan (docs/floorplan-large-screenshot.png) the plan
# is a scanned A4 sheet as operators have it, 4960 x 3508 pixels (600 dpi),
# which the program shows whole, fitted to the panel.
#
# Usage: floorplan-screenshot.sh [--scan] PROGRAM OUTPUT_PNG

SCAN=false
if [[ ${1:-} == --scan ]]; then
    SCAN=true
    shift
fi
if (($# != 2)); then
    echo "usage: $0 [--scan] PROGRAM OUTPUT_PNG" >&2
    exit 2
fi
CASE=floorplan-screenshot
PROGRAM=$(realpath "$1")
OUTPUT=$(realpath "$2")
OUT_DIR=$(dirname "$OUTPUT")

# The real-window tests' helpers: display, window manager, input, clean-up.
# shellcheck source-path=SCRIPTDIR source=../tests/gui/lib.sh
source "$(dirname "$0")/../tests/gui/lib.sh"

FONT=$(fc-match -f '%{file}' 'sans:lang=zh-tw')
DESKS_X=(200 256 312 368 424 480)
DESKS_Y=(60 94 250 284) # two blocks of two rows, back to back

# The plan: walls, the entrance, the counter, the washrooms, desks for 24.
draw_plan() {
    local draw text x y
    draw=(-fill none -stroke '#3a3a3a' -strokewidth 6 -draw 'rectangle 4,4 556,401')
    draw+=(-stroke '#f3eee4' -strokewidth 8 -draw 'line 40,401 120,401')              # the entrance
    draw+=(-stroke '#3a3a3a' -strokewidth 3 -draw 'rectangle 4,4 150,120' -draw 'line 150,70 150,100')
    draw+=(-stroke '#f3eee4' -strokewidth 5 -draw 'line 150,74 150,98')              # the washroom door
    draw+=(-stroke '#7a5a3a' -strokewidth 1 -fill '#c8a27a' -draw 'roundrectangle 20,300 150,345 6,6')
    for y in "${DESKS_Y[@]}"; do
        for x in "${DESKS_X[@]}"; do
            draw+=(-fill '#e2c89f' -draw "rectangle $((x - 3)),$((y - 3)) $((x + 52)),$((y + 32))")
        done
    done
    text=(-stroke none -fill '#3a3a3a' -font "$FONT" -pointsize 16)
    text+=(-annotate +50+65 '洗手間' -annotate +68+329 '櫃台' -annotate +62+392 '入口')
    text+=(-pointsize 13 -annotate +197+50 '一區' -annotate +197+240 '二區')
    convert -size 561x406 xc:'#f3eee4' "${draw[@]}" "${text[@]}" -depth 8 "PNG24:$APP_DIR/floorplan.png"
}

# The same room on the scanned sheet, which is shown at 561 / 4960 of its
# size (s N: panel pixel N on it), in thin black lines, the counter hatched
# with lines a few pixels wide as a scanner gives them.
s() { echo $(($1 * 4960 / 561)); }
draw_scan() {
    local draw text x y
    draw=(-fill none -stroke '#202020' -strokewidth 40 -draw "rectangle $(s 8),$(s 8) $(s 553),$(s 388)")
    draw+=(-stroke white -strokewidth 60 -draw "line $(s 40),$(s 388) $(s 120),$(s 388)") # the entrance
    draw+=(-stroke '#202020' -strokewidth 24 -draw "rectangle $(s 8),$(s 8) $(s 150),$(s 120)")
    draw+=(-stroke white -strokewidth 40 -draw "line $(s 150),$(s 74) $(s 150),$(s 98)") # the washroom door
    draw+=(-stroke '#202020' -strokewidth 10 -fill none -draw "rectangle $(s 20),$(s 300) $(s 150),$(s 345)")
    for ((x = 20; x < 150; x += 3)); do
        draw+=(-strokewidth 4 -draw "line $(s x),$(s 300) $(s $((x + 10 < 150 ? x + 10 : 150))),$(s 345)")
    done
    for y in "${DESKS_Y[@]}"; do
        for x in "${DESKS_X[@]}"; do
            draw+=(-strokewidth 8 -draw "rectangle $(s $((x - 3))),$(s $((y - 3))) $(s $((x + 52))),$(s $((y + 32)))")
        done
    done
    text=(-stroke none -fill '#202020' -font "$FONT" -pointsize 140)
    text+=(-annotate "+$(s 50)+$(s 65)" '洗手間' -annotate "+$(s 62)+$(s 375)" '入口')
    text+=(-pointsize 110 -annotate "+$(s 197)+$(s 50)" '一區' -annotate "+$(s 197)+$(s 240)" '二區')
    text+=(-pointsize 60 -annotate "+$(s 430)+$(s 380)" '比例 1:100　A4 600 dpi')
    convert -size 4960x3508 xc:white "${draw[@]}" "${text[@]}" -depth 8 "PNG24:$APP_DIR/floorplan.png"
}

mkdir -p "$APP_DIR"
if $SCAN; then draw_scan; else draw_plan; fi

# Twelve stations on the first block's desks, as Load reads them.
{
    printf '[sys]\r\ncount=13\r\n'
    n=1
    for y in "${DESKS_Y[@]:0:2}"; do
        for x in "${DESKS_X[@]}"; do
            printf '[PC%d]\r\nCaption=PC%d\r\nLeft=%d\r\nTop=%d\r\nWidth=50\r\nHeight=30\r\n' "$n" "$n" "$x" "$y"
            n=$((n + 1))
        done
    done
} >"$APP_DIR/sys.ini"

start_display
start_app
press_load
panel_click 280 75  # PC2 marked
panel_click 400 109 # PC10 marked
park_pointer
sleep 0.5

# The window with its frame, as a person sees it.
read -r left right top bottom < <(frame_extents "$WIN")
take_shot
convert "$SHOT" -crop "$((695 + left + right))x$((408 + top + bottom))+$((CX - left))+$((CY - top))" +repage "$OUTPUT"
echo "wrote $OUTPUT"
