// The geometry every window of the terminal shares: the screen against the 800 x 600 design,
// and dialog units of the forms converted to pixels.
//
// Dialog units: one conversion, pinned. The forms of the key screen and the top view are laid
// out in the raster Fixedsys font, which has one size whatever the template asks for (8 x 15
// pixels), so their base units are 8 across and 15 down: x pixels = x units x 8 / 4 and y pixels
// = y units x 15 / 8, rounded as the platform's MulDiv rounds. That makes the rows' heights exact
// and the same on every machine, whatever fonts it has.
#pragma once

namespace pos::shell {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A control's place in a form: x, y, width, height in dialog units.
struct DluPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DialogBaseUnits {
    int cx = 0;
    int cy = 0;
};

inline constexpr DialogBaseUnits kFixedsysUnits{8, 15};

// a x b / c rounded half away from zero, as MulDiv does.
int mul_div(int a, int b, int c);
int dlu_to_px_x(int units, DialogBaseUnits base = kFixedsysUnits);
int dlu_to_px_y(int units, DialogBaseUnits base = kFixedsysUnits);
// The place's corners, each converted.
PixelRect map_dialog_rect(DluPlace place, DialogBaseUnits base = kFixedsysUnits);

// The screen against the 800 x 600 design.
struct ScreenScale {
    double sx = 1.0;
    double sy = 1.0;
};
ScreenScale screen_scale(ScreenSize screen);
// trunc(v x s), toward zero.
int scale_trunc(int v, double s);

}  // namespace pos::shell
