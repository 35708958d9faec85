// The forms of the key screen's panels: their sizes, their controls' ids and places in dialog
// units, and where each panel goes on the screen. The preset grid and the numeric keypad are laid
// out for 800 x 600 and scaled by the screen, as their forms always were; the other panels keep
// their forms' sizes. Where a panel is placed relative to its form's own position, that position
// is given here, in pixels of the screen.
//
// The panels' forms are in the dialogs' font, whose base units are pinned at 6 x 13 pixels (the
// key screen's and the top view's forms are in Fixedsys, 8 x 15): so the preset grid at the top
// right stays clear of the key screen's bottom row of keys.
//
// The preset grid's rows stand upright: row r (0-4) is the r-th column of keys from the left, and
// its columns 0-9 run from the top down, as the engine builds its pages (five columns of ten).
#pragma once

#include <array>

#include "terminal/shell/window/model/screen_geometry.h"

namespace pos::shell {

inline constexpr DialogBaseUnits kPanelUnits{6, 13};

// A place on a panel's form in pixels.
inline PixelRect panel_place(DluPlace place) { return map_dialog_rect(place, kPanelUnits); }
// A form's control rectangle in pixels, scaled by the screen against 800 x 600.
PixelRect scaled_control(DluPlace place, ScreenScale scale);

namespace grid_form {
inline constexpr int kRows = 5;
inline constexpr int kColumns = 10;
inline constexpr DluPlace kSize{0, 0, 245, 285};
// The grid button of the cell, and the hidden extra button over an even column of rows 0 and 3
// (0 for the other cells).
int control_id(int row, int column);
int extra_id(int row, int column);
DluPlace cell_place(int row, int column);
// The grid's rectangle: its scaled size at the top of the screen, its right edge on the key
// view's right edge.
PixelRect panel_rect(ScreenSize screen, int view_right);
}  // namespace grid_form

namespace sale_form {
inline constexpr int kRows = 2;
inline constexpr int kColumns = 3;
inline constexpr DluPlace kSize{0, 0, 250, 54};
inline constexpr std::array<int, 6> kIds{1026, 1033, 1035, 1032, 1034, 1036};
DluPlace cell_place(int row, int column);
// 5 pixels right and 303 down from the form's position (the screen's origin).
PixelRect panel_rect();
}  // namespace sale_form

namespace edits_form {
inline constexpr int kRows = 4;
inline constexpr int kColumns = 3;
inline constexpr DluPlace kSize{0, 0, 188, 106};
inline constexpr std::array<int, 12> kIds{1017, 1014, 1025, 1023, 1021, 1024,
                                          1026, 1020, 1022, 1028, 1029, 1027};
DluPlace cell_place(int row, int column);
// 300 pixels right and 213 up from the form's position (303 pixels down the screen's left edge).
PixelRect panel_rect();
}  // namespace edits_form

namespace action_form {
inline constexpr int kButtons = 4;
inline constexpr DluPlace kSize{0, 0, 250, 28};
inline constexpr std::array<int, 4> kIds{1031, 1032, 1033, 1034};
DluPlace button_place(int position);
// Left 5, right w + 5, top B + 17, bottom B + h + 14, with B the bottom of the top view's
// layout rectangle and w x h the form's size.
PixelRect panel_rect(int top_view_bottom);
}  // namespace action_form

namespace keypad_form {
// The pad's scaled size, at the screen's origin.
PixelRect size(ScreenSize screen);
// Its right edge at the view's right edge less the scroll bar width less 25, its left edge at
// the view's right edge less twice the scroll bar width less the pad's width, half-way down.
PixelRect panel_rect(ScreenSize screen, int view_right, int scroll_bar_width);
}  // namespace keypad_form

namespace keyboard_form {
// 120 pixels down from the form's position.
PixelRect panel_rect();
}  // namespace keyboard_form

namespace keypad2_form {
// 310 pixels right of its owner's origin.
inline constexpr int kRightShift = 310;
}  // namespace keypad2_form

namespace logo_form {
inline constexpr int kLeftPicture = 1002;
inline constexpr int kRightPicture = 1005;
inline constexpr int kCaption = 1512;
inline constexpr int kHide = 1513;
inline constexpr int kEdit = 1515;
inline constexpr DluPlace kLeftPicturePlace{12, 20, 250, 250};
inline constexpr DluPlace kRightPicturePlace{271, 20, 250, 250};
inline constexpr DluPlace kCaptionPlace{12, 285, 400, 60};
inline constexpr DluPlace kHidePlace{424, 285, 97, 60};
// From (1, 1) to the screen's width and height.
PixelRect panel_rect(ScreenSize screen);
}  // namespace logo_form

namespace banner_form {
inline constexpr int kText = 1445;
inline constexpr PixelRect kRect{50, 250, 750, 520};
inline constexpr DluPlace kTextPlace{8, 50, 450, 66};
}  // namespace banner_form

}  // namespace pos::shell
