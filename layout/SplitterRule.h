#pragma once

namespace layout {

inline constexpr int SplitterMinSize = 30;

// The control panel's width after a splitter drag proposes `proposed`: at most
// what leaves the layout panel SplitterMinSize wide, and 0 when that would
// leave the control panel SplitterMinSize wide or less, so the panel either
// collapses or keeps at least SplitterMinSize + 1.
int splitterPanelWidth(int proposed, int clientWidth, int splitterWidth);

} // namespace layout
