#pragma once

#include <cstdint>

// The sizes a floor plan is read and shown at. A plan larger than the layout
// panel's picture area at the window's designed size is shown scaled down in
// proportion to fit that area, once, as it is read: markers keep their
// places on the plan at every window size. A display scaled above 100 %
// shows the fitted plan from a copy with as many pixels as the screen has
// there, as far as the picture has them.
namespace picture {

struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

// The picture area at the window's designed size, in layout pixels.
inline constexpr Size PlanArea{561, 406};

// `natural` where it fits `area`; else scaled down in proportion until it
// just fits, each side rounded to the nearest pixel and at least one.
Size fitted(Size natural, Size area = PlanArea);

// The copy for a display at `scale`: the fitted size times `scale`, rounded,
// but never more than the picture's own pixels (`natural`); `natural` itself
// when the plan fits.
Size detailed(Size natural, double scale, Size area = PlanArea);

// How much a JPEG decoder reduces a picture stored at `stored` while still
// giving at least `needed` (1, 2, 4 or 8: the reductions every JPEG library
// decodes at): it gives stored / reduction pixels, rounded down.
int jpegReduction(Size stored, Size needed);

} // namespace picture
