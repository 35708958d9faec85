// The forms of the key screen's panels: their ids, their sizes and where each panel goes on the
// screen (key_screen_area.h): the numeric keypad and the edits panel fill the key screen's free
// area at the top right, the Active panel and the sale panel stand in the strip under its keys,
// the on-screen keyboard covers it whole; the preset grid stands at the screen's right, from the
// order line list's top down to the free area's bottom, and the list gives it room. Their keys
// are spread evenly over the room they get, so that they grow with the screen.
//
// The forms that still keep their own size (the banners, the dialogs' entry keypad) are in the
// dialogs' font, whose base units are pinned at 6 x 13 pixels (the key screen's and the top view's
// forms are in Fixedsys, 8 x 15).
//
// The preset grid's rows stand upright: row r (0-4) is the r-th column of keys from the left, and
// its columns 0-9 run from the top down, as the engine builds its pages (five columns of ten).
#pragma once

#include <array>
#include <utility>

#include "common/uimodel/colour_button_rules.h"
#include "terminal/shell/window/model/key_screen_area.h"
#include "common/uimodel/screen_geometry.h"

namespace pos::shell {

inline constexpr DialogBaseUnits kPanelUnits{6, 13};

// A place on a panel's form in pixels.
inline PixelRect panel_place(DluPlace place) { return map_dialog_rect(place, kPanelUnits); }

// The cell (row, column) of a board of rows x columns keys spread evenly over a panel of `panel`
// pixels, `margin` pixels inside its edges and `gap` pixels apart.
PixelRect board_cell(int row, int column, int rows, int columns, Size panel, int margin = 2, int gap = 2);

namespace grid_form {
inline constexpr int kRows = 5;
inline constexpr int kColumns = 10;
// The grid button of the cell, and the hidden extra button over an even column of rows 0 and 3
// (0 for the other cells).
int control_id(int row, int column);
int extra_id(int row, int column);
// The form's width in the panels' dialog units (368 pixels at 800 x 600).
inline constexpr int kFormWidth = 245;
// The grid keeps its form's tall shape: its width scaled by the screen (at most the free area's),
// its right edge on the screen's, from `top` (the order line list's top, just below the top view)
// down to the bottom of the key screen's free area, so that it covers neither a field of the top
// view nor a key of the key screen.
PixelRect panel_rect(const KeyScreenArea& area, int top, ScreenScale scale);
// The cell of a grid of `panel` pixels: the five rows side by side across the panel, the ten
// columns top down over its height, whatever the page holds, so that a key keeps its place from
// page to page.
PixelRect cell_rect(int row, int column, Size panel);
}  // namespace grid_form

namespace sale_form {
inline constexpr int kRows = 2;
inline constexpr int kColumns = 3;
inline constexpr std::array<int, 6> kIds{1026, 1033, 1035, 1032, 1034, 1036};
// Its form's width (250 units) scaled by the screen, in the strip under the keys at its right end.
PixelRect panel_rect(const KeyScreenArea& area, ScreenScale scale);
// Row 0 fills the panel; row 1, which the form never shows, lies below it.
PixelRect cell_rect(int row, int column, Size panel);
}  // namespace sale_form

namespace edits_form {
inline constexpr int kRows = 4;
inline constexpr int kColumns = 3;
inline constexpr std::array<int, 12> kIds{1017, 1014, 1025, 1023, 1021, 1024,
                                          1026, 1020, 1022, 1028, 1029, 1027};
// The edits panel fills the key screen's free area.
PixelRect panel_rect(const KeyScreenArea& area);
}  // namespace edits_form

namespace action_form {
inline constexpr int kButtons = 4;
inline constexpr std::array<int, 4> kIds{1031, 1032, 1033, 1034};
// Its form's width (250 units) scaled by the screen, in the strip under the keys at its left end.
PixelRect panel_rect(const KeyScreenArea& area, ScreenScale scale);
}  // namespace action_form

namespace keypad_form {
// The keypad fills the key screen's free area.
PixelRect panel_rect(const KeyScreenArea& area);
// The pad's parts in a pad of `panel` pixels: two rows of keys as high as the pad allows,
// "1" to "5" and "00" above "6" to "9", "0" and BACK, with Enter as high as both at the right;
// the prompt over the entry display at the left, in what the keys leave.
struct Layout {
    PixelRect prompt;
    PixelRect entry;
    int key_width = 0;
    int key_height = 0;
    PixelRect key(int id) const;  // empty for an id that is not a shown key
    std::array<std::pair<int, PixelRect>, 13> keys{};
};
Layout layout(Size panel);
}  // namespace keypad_form

namespace keyboard_form {
// The keyboard covers the key screen.
PixelRect panel_rect(const KeyScreenArea& area);
// A key's place on its form, stretched from the form's size to the panel's.
PixelRect key_rect(DluPlace place, Size panel);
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
