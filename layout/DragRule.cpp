#include "DragRule.h"

#include <cstdint>

namespace layout {
namespace {

// Computed in 64 bits: positions read from a hand-edited layout file may lie
// anywhere in the 32-bit range.
std::optional<int> accepted(const DragAxis &axis, std::int64_t lowest)
{
    const std::int64_t proposal = std::int64_t{axis.origin} + axis.displacement;
    if (proposal < lowest || proposal + axis.extent > axis.panelExtent)
        return std::nullopt;
    return static_cast<int>(proposal);
}

} // namespace

std::optional<int> acceptedLeft(const DragAxis &axis)
{
    return accepted(axis, 1);
}

std::optional<int> acceptedTop(const DragAxis &axis)
{
    return accepted(axis, 0);
}

} // namespace layout
