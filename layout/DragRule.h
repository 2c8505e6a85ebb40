#pragma once

#include <optional>

namespace layout {

// Where a dragged control may go, one axis at a time. The proposal is always
// the position at the pick plus the whole pointer displacement since the press,
// so repeated moves to one place agree. A proposal outside the panel is dropped,
// not clamped: the control then stays where the last accepted one put it.
// Left must stay above 0 (the left bevel stays visible); Top may reach 0.
struct DragAxis {
    int origin;       // the control's edge when it was picked
    int displacement; // pointer movement since the press
    int extent;       // the control's width or height
    int panelExtent;  // the panel's width or height
};

std::optional<int> acceptedLeft(const DragAxis &axis);
std::optional<int> acceptedTop(const DragAxis &axis);

} // namespace layout
