#!/usr/bin/env bash
# Makes docs/floorplan-large-screenshot.png, the picture of the window over a
# plan as operators have it: a scanned A4 sheet, 4960 x 3508 pixels (600 dpi),
# drawn here and put beside the built program as floorplan.png; the program
# shows it whole, fitted to the panel, and Load places twelve stations on its
# desks from a sys.ini written here.
#
# Usage: floorplan-large-screenshot.sh PROGRAM OUTPUT_PNG

if (($# != 2)); then
    echo "usage: $0 PROGRAM OUTPUT_PNG" >&2
    exit 2
fi
CASE=floorplan-large-screenshot
PROGRAM=$(realpath "$1")
OUTPUT=$(realpath "$2")
OUT_DIR=$(dirname "$OUTPUT")

# shellcheck source-path=SCRIPTDIR source=../tests/gui/lib.sh
source "$(dirname "$0")/../tests/gui/lib.sh"

FONT=$(fc-match -f '%{file}' 'sans:lang=zh-tw')
# The sheet is shown at 561 / 4960 of its size: s N is panel pixel N on it.
s() { echo $(($1 * 4960 / 561)); }
DESKS_X=(200 256 312 368 424 480)
DESKS_Y=(60 94 250 284)

mkdir -p "$APP_DIR"
draw=(-fill none -stroke '#202020' -strokewidth 40 -draw "rectangle $(s 8),$(s 8) $(s 553),$(s 388)")
draw+=(-stroke white -strokewidth 60 -draw "line $(s 40),$(s 388) $(s 120),$(s 388)") # the entrance
draw+=(-stroke '#202020' -strokewidth 24 -draw "rectangle $(s 8),$(s 8) $(s 150),$(s 120)")
draw+=(-stroke white -strokewidth 40 -draw "line $(s 150),$(s 74) $(s 150),$(s 98)") # the washroom door
# The counter, hatched in lines a few pixels wide, as a scanner gives them.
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

read -r left right top bottom < <(frame_extents "$WIN")
take_shot
convert "$SHOT" -crop "$((695 + left + right))x$((408 + top + bottom))+$((CX - left))+$((CY - top))" +repage "$OUTPUT"
echo "wrote $OUTPUT"
