#include "terminal/shell/window/model/panel_forms.h"

#include "terminal/shell/window/model/pad_keys.h"

namespace pos::shell {

namespace {

constexpr int kGridIds[grid_form::kRows][grid_form::kColumns] = {
    {1012, 1023, 1025, 1024, 1021, 1020, 1022, 1028, 1026, 1027},
    {1039, 1043, 1045, 1044, 1041, 1040, 1042, 1048, 1046, 1047},
    {1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1029},
    {1049, 1053, 1055, 1054, 1051, 1050, 1052, 1058, 1056, 1057},
    {1069, 1073, 1075, 1074, 1071, 1070, 1072, 1078, 1076, 1077},
};
// Over columns 0, 2, 4, 6 and 8 of rows 0 and 3.
constexpr int kExtraIds[2][5] = {{1059, 1064, 1065, 1067, 1060}, {1063, 1061, 1066, 1068, 1062}};

// Where the forms that are placed from their own position have it on the screen.
constexpr int kSaleRight = 5;
constexpr int kSaleDown = 303;
constexpr int kEditsFormTop = 303;
constexpr int kEditsRight = 300;
constexpr int kEditsUp = 213;
constexpr int kActionLeft = 5;
constexpr int kActionTopGap = 17;
constexpr int kActionBottomGap = 14;
constexpr int kKeypadRightGap = 25;
constexpr int kKeyboardFormLeft = 152;
constexpr int kKeyboardFormTop = 60;
constexpr int kKeyboardDown = 120;

PixelRect at(int left, int top, DluPlace size) {
    const PixelRect r = panel_place(size);
    return {left, top, left + r.width(), top + r.height()};
}

}  // namespace

PixelRect scaled_control(DluPlace place, ScreenScale s) {
    const PixelRect form = panel_place(place);
    return {scale_trunc(form.left, s.sx), scale_trunc(form.top, s.sy), scale_trunc(form.right, s.sx),
            scale_trunc(form.bottom, s.sy)};
}

namespace grid_form {

int control_id(int row, int column) {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return 0;
    return kGridIds[row][column];
}

int extra_id(int row, int column) {
    if ((row != 0 && row != 3) || column < 0 || column >= kColumns || column % 2 != 0) return 0;
    return kExtraIds[row == 0 ? 0 : 1][column / 2];
}

// Columns of keys 46 units wide, keys 26 units high.
DluPlace cell_place(int row, int column) { return {3 + row * 48, 3 + column * 28, 46, 26}; }

PixelRect panel_rect(ScreenSize screen, int view_right) {
    const ScreenScale s = screen_scale(screen);
    const PixelRect size =
        panel_place({0, 0, scale_trunc(kSize.width, s.sx), scale_trunc(kSize.height, s.sy)});
    return {view_right - size.width(), 0, view_right, size.height()};
}

}  // namespace grid_form

namespace sale_form {

DluPlace cell_place(int row, int column) { return {2 + column * 82, 2 + row * 26, 80, 24}; }

PixelRect panel_rect() { return at(kSaleRight, kSaleDown, kSize); }

}  // namespace sale_form

namespace edits_form {

DluPlace cell_place(int row, int column) { return {2 + column * 62, 2 + row * 26, 60, 24}; }

PixelRect panel_rect() { return at(kEditsRight, kEditsFormTop - kEditsUp, kSize); }

}  // namespace edits_form

namespace action_form {

DluPlace button_place(int position) { return {2 + position * 62, 2, 60, 24}; }

PixelRect panel_rect(int top_view_bottom) {
    const PixelRect form = panel_place(kSize);
    return {kActionLeft, top_view_bottom + kActionTopGap, form.width() + kActionLeft,
            top_view_bottom + form.height() + kActionBottomGap};
}

}  // namespace action_form

namespace keypad_form {

PixelRect size(ScreenSize screen) {
    const ScreenScale s = screen_scale(screen);
    return panel_place({0, 0, scale_trunc(84, s.sx), scale_trunc(105, s.sy)});
}

PixelRect panel_rect(ScreenSize screen, int view_right, int scroll_bar_width) {
    const PixelRect pad = size(screen);
    const int top = (screen.height - pad.height()) / 2;
    return {view_right - 2 * scroll_bar_width - pad.width(), top,
            view_right - scroll_bar_width - kKeypadRightGap, top + pad.height()};
}

}  // namespace keypad_form

namespace keyboard_form {

PixelRect panel_rect() { return at(kKeyboardFormLeft, kKeyboardFormTop + kKeyboardDown, kKeyboardForm); }

}  // namespace keyboard_form

namespace logo_form {

PixelRect panel_rect(ScreenSize screen) { return {1, 1, screen.width, screen.height}; }

}  // namespace logo_form

}  // namespace pos::shell
