#pragma once

namespace layout {

inline constexpr int MarkerWidth = 50;
inline constexpr int MarkerHeight = 30;
inline constexpr int PlaceMargin = 10; // first left edge and first top edge
inline constexpr int PlaceStepX = 55;  // a gap of 5 between markers in a row
inline constexpr int PlaceStepY = 35;  // a gap of 5 between rows

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

// One step of the row placement. (placeLeft, placeTop) is where the next marker
// would go; a marker whose right edge would pass the panel's full width starts
// a new row. Returns the marker's top-left corner and advances the cursor.
// Every generation starts the cursor at (PlaceMargin, PlaceMargin).
Point placeNext(int &placeLeft, int &placeTop, int panelWidth);

} // namespace layout
