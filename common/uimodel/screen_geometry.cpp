/*
 * Converts form coordinates to pixels and derives scale factors from the screen size. Dialog
 * conversions all pass through one rounding routine, whereas design scaling truncates, so the two
 * can differ by a pixel for the same ratio.
 */
#include "common/uimodel/screen_geometry.h"

#include <cstdint>
#include <cstdlib>

namespace pos::shell {

namespace {

constexpr double kDesignWidthFactor = 0.00125;              // 1 / 800
constexpr double kDesignHeightFactor = 0.0016666666666666668;  // 1 / 600
constexpr int kUnitsAcross = 4;
constexpr int kUnitsDown = 8;

}  // namespace

int mul_div(int a, int b, int c) {
    if (c == 0) return -1;
    // The product is formed in 64 bits because two ints can overflow 32.
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const bool negative = (p < 0) != (c < 0);
    const std::int64_t ap = std::llabs(p);
    const std::int64_t ac = std::llabs(static_cast<std::int64_t>(c));
    // Adding half the divisor to absolute values rounds halves away from zero: 4 x 15 / 8 is 7.5
    // and gives 8, and -4 gives -8.
    const std::int64_t q = (ap + ac / 2) / ac;
    return static_cast<int>(negative ? -q : q);
}

int dlu_to_px_x(int units, DialogBaseUnits base) { return mul_div(units, base.cx, kUnitsAcross); }
int dlu_to_px_y(int units, DialogBaseUnits base) { return mul_div(units, base.cy, kUnitsDown); }

PixelRect map_dialog_rect(DluPlace p, DialogBaseUnits base) {
    // Far edges are converted as positions, not as sizes, so adjoining places share an edge. A
    // place one unit high at y 4 runs from 8 to 9, one pixel, though one unit alone converts to 2.
    return {dlu_to_px_x(p.x, base), dlu_to_px_y(p.y, base), dlu_to_px_x(p.x + p.width, base),
            dlu_to_px_y(p.y + p.height, base)};
}

ScreenScale screen_scale(ScreenSize screen) {
    return {screen.width * kDesignWidthFactor, screen.height * kDesignHeightFactor};
}

// At a scale of 1.28, 10 gives 12 and -10 gives -12.
int scale_trunc(int v, double s) { return static_cast<int>(v * s); }

}  // namespace pos::shell
