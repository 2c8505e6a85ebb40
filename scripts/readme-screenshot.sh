#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture of the window: the built
# program on a private X display, twelve stations placed, three of them
# dragged onto the plan in design mode and two marked in normal mode.
#
# Usage: readme-screenshot.sh PROGRAM OUTPUT_PNG

if (($# != 2)); then
    echo "usage: $0 PROGRAM OUTPUT_PNG" >&2
    exit 2
fi
CASE=screenshot
PROGRAM=$(realpath "$1")
OUTPUT=$(realpath "$2")
OUT_DIR=$(dirname "$OUTPUT")

# The real-window tests' helpers: display, window manager, input, clean-up.
# shellcheck source=../tests/gui/lib.sh
source "$(dirname "$0")/../tests/gui/lib.sh"

start_display
start_app

enter_count 12
press_ok
click 24 148 # design mode
panel_drag 35 25 10 320 4     # PC1 into office 121
panel_drag 90 25 25 320 4     # PC2 into office 122
panel_drag 90 60 420 200 4    # PC12 into the kitchen
click 24 175 # normal mode
panel_click 145 25            # PC3 marked
panel_click 35 60             # PC11 marked
park_pointer
sleep 0.5

# The window with its frame, as a person sees it.
read -r left right top bottom < <(frame_extents "$WIN")
take_shot
# No time stamps in the file: the same picture gives the same bytes.
convert "$SHOT" -crop "$((695 + left + right))x$((408 + top + bottom))+$((CX - left))+$((CY - top))" +repage \
    -strip -define png:exclude-chunks=date,time +set date:create +set date:modify "$OUTPUT"
echo "wrote $OUTPUT"
