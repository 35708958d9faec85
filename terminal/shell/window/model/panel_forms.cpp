#include "terminal/shell/window/model/panel_forms.h"

#include <algorithm>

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

// The Active and the sale panels: their forms' width, and how far in from the screen's edge.
constexpr int kStripFormWidth = 250;
constexpr int kStripInset = 5;
// The keypad: its keys' gap, the room it keeps at its left and right edges, and the prompt's
// column at least as wide as two keys.
constexpr int kPadGap = 2;
constexpr int kPadMargin = 1;
constexpr int kPadKeyColumns = 7;
constexpr int kPromptKeys = 2;

PixelRect rect_at(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// Start and width of part i of n parts that share `length` with `gap` between them.
std::pair<int, int> share(int i, int n, int length, int gap) {
    const int start = i * (length + gap) / n;
    const int next = (i + 1) * (length + gap) / n;
    return {start, std::max(0, next - start - gap)};
}

// A panel as wide as its form scaled by the screen (at most the strip's width), as high as the
// strip under the keys, `kStripInset` pixels in from the strip's left or right end.
PixelRect in_strip(const KeyScreenArea& area, ScreenScale s, bool at_right) {
    const PixelRect& strip = area.below;
    const int width = std::min(strip.width() - 2 * kStripInset,
                               panel_place({0, 0, scale_trunc(kStripFormWidth, s.sx), 0}).width());
    const int left = at_right ? strip.right - kStripInset - width : strip.left + kStripInset;
    return {left, strip.top, left + std::max(0, width), strip.bottom};
}

}  // namespace

PixelRect board_cell(int row, int column, int rows, int columns, Size panel, int margin, int gap) {
    const auto [x, w] = share(column, columns, panel.width - 2 * margin, gap);
    const auto [y, h] = share(row, rows, panel.height - 2 * margin, gap);
    return rect_at(margin + x, margin + y, w, h);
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

PixelRect panel_rect(const KeyScreenArea& area) { return area.free; }

// A grid row is a column of keys on the screen: the board's rows are the grid's columns.
PixelRect cell_rect(int row, int column, Size panel, int columns_down) {
    const int down = std::clamp(columns_down, 1, kColumns);
    return board_cell(column, row, down, kRows, panel, 3, 3);
}

}  // namespace grid_form

namespace sale_form {

PixelRect panel_rect(const KeyScreenArea& area, ScreenScale scale) { return in_strip(area, scale, true); }

PixelRect cell_rect(int row, int column, Size panel) {
    const PixelRect r = board_cell(0, column, 1, kColumns, panel);
    const int down = row * panel.height;
    return {r.left, r.top + down, r.right, r.bottom + down};
}

}  // namespace sale_form

namespace edits_form {

PixelRect panel_rect(const KeyScreenArea& area) { return area.free; }

}  // namespace edits_form

namespace action_form {

PixelRect panel_rect(const KeyScreenArea& area, ScreenScale scale) { return in_strip(area, scale, false); }

}  // namespace action_form

namespace keypad_form {

PixelRect panel_rect(const KeyScreenArea& area) { return area.free; }

PixelRect Layout::key(int id) const {
    for (const auto& [key_id, r] : keys) {
        if (key_id == id) return r;
    }
    return {};
}

Layout layout(Size panel) {
    Layout l;
    l.key_height = std::max(0, (panel.height - kPadGap) / 2);
    const int room = panel.width - 2 * kPadMargin - kPadGap;  // the keys and the prompt's column
    l.key_width = l.key_height;
    if (room - kPadKeyColumns * (l.key_width + kPadGap) < kPromptKeys * l.key_width) {
        l.key_width = std::max(0, (room - kPadKeyColumns * kPadGap) / (kPadKeyColumns + kPromptKeys));
    }
    const int keys_width = kPadKeyColumns * l.key_width + (kPadKeyColumns - 1) * kPadGap;
    const int prompt_width = std::max(0, room - keys_width);
    const int second_row = l.key_height + kPadGap;
    l.prompt = rect_at(kPadMargin, 0, prompt_width, l.key_height);
    l.entry = rect_at(kPadMargin, second_row, prompt_width, l.key_height);
    const int keys_left = kPadMargin + prompt_width + kPadGap;
    auto at = [&](int row, int column, int rows = 1) {
        return rect_at(keys_left + column * (l.key_width + kPadGap), row * second_row, l.key_width,
                       rows * l.key_height + (rows - 1) * kPadGap);
    };
    // "1" to "5" and "00" over "6" to "9", "0" and BACK; Enter in the last column.
    l.keys = {{{1042, at(0, 0)},
               {1043, at(0, 1)},
               {1044, at(0, 2)},
               {1039, at(0, 3)},
               {1040, at(0, 4)},
               {pad_id::kDoubleZero, at(0, 5)},
               {7, at(1, 0)},
               {1036, at(1, 1)},
               {1037, at(1, 2)},
               {1038, at(1, 3)},
               {pad_id::kZero, at(1, 4)},
               {pad_id::kBack, at(1, 5)},
               {pad_id::kEnter, at(0, 6, 2)}}};
    return l;
}

}  // namespace keypad_form

namespace keyboard_form {

PixelRect panel_rect(const KeyScreenArea& area) { return area.view; }

PixelRect key_rect(DluPlace place, Size panel) {
    const PixelRect form = panel_place(kKeyboardForm);
    const PixelRect r = panel_place(place);
    auto across = [&](int x) { return static_cast<int>(static_cast<long>(x) * panel.width / form.width()); };
    auto down = [&](int y) { return static_cast<int>(static_cast<long>(y) * panel.height / form.height()); };
    return {across(r.left), down(r.top), across(r.right), down(r.bottom)};
}

}  // namespace keyboard_form

namespace logo_form {

PixelRect panel_rect(ScreenSize screen) { return {1, 1, screen.width, screen.height}; }

}  // namespace logo_form

}  // namespace pos::shell
