/*
 * Limits a dragged width: with client 400 and splitter 5, 390 becomes 365 and 30 becomes 0.
 */
#include "SplitterRule.h"

#include <algorithm>

namespace layout {

int splitterPanelWidth(int proposed, int clientWidth, int splitterWidth)
{
    const int widest = clientWidth - splitterWidth - SplitterMinSize;
    const int width = std::min(proposed, widest);
    return width <= SplitterMinSize ? 0 : width;
}

} // namespace layout
