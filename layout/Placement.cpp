/*
 * Places markers row by row: a panel 200 wide gets lefts 10, 65, 120, then wraps.
 */
#include "Placement.h"

namespace layout {

Point placeNext(int &placeLeft, int &placeTop, int panelWidth)
{
    if (panelWidth < placeLeft + MarkerWidth) {
        placeLeft = PlaceMargin;
        placeTop += PlaceStepY;
    }
    const Point at{placeLeft, placeTop};
    placeLeft += PlaceStepX;
    return at;
}

} // namespace layout
