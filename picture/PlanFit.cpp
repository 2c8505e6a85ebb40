#include "PlanFit.h"

#include <algorithm>
#include <cmath>

namespace picture {

Size fitted(Size natural, Size area)
{
    if (natural.width <= area.width && natural.height <= area.height)
        return natural;
    // Whichever side reaches the area's edge first sets the scale; the other
    // side is rounded, in whole numbers so no side comes out one too many.
    const auto rounded = [](std::int64_t side, std::int64_t to, std::int64_t from) {
        return std::max<std::int64_t>(1, (side * to + from / 2) / from);
    };
    if (natural.width * area.height >= natural.height * area.width)
        return {area.width, rounded(natural.height, area.width, natural.width)};
    return {rounded(natural.width, area.height, natural.height), area.height};
}

Size detailed(Size natural, double scale, Size area)
{
    const Size fit = fitted(natural, area);
    if (fit == natural)
        return natural;
    const auto side = [&](std::int64_t fitSide, std::int64_t naturalSide) {
        const std::int64_t scaled = std::max<std::int64_t>(fitSide, std::llround(double(fitSide) * scale));
        return std::min(naturalSide, scaled);
    };
    return {side(fit.width, natural.width), side(fit.height, natural.height)};
}

int jpegReduction(Size stored, Size needed)
{
    int reduction = 1;
    while (reduction < 8 && stored.width / (reduction * 2) >= needed.width
           && stored.height / (reduction * 2) >= needed.height)
        reduction *= 2;
    return reduction;
}

} // namespace picture
