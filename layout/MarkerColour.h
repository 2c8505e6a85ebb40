#pragma once

#include <cstdint>

namespace layout {

// 0xRRGGBB. Every new marker is yellow; a marked one is red.
using Rgb = std::uint32_t;
inline constexpr Rgb Yellow = 0xFFFF00;
inline constexpr Rgb Red = 0xFF0000;

// Exactly red becomes yellow; any other colour becomes red.
constexpr Rgb toggledColour(Rgb colour)
{
    return colour == Red ? Yellow : Red;
}

} // namespace layout
