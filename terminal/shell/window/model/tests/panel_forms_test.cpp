// Where the panels go on the screen, how their keys share the room they get, and the ids of the
// preset grid's buttons.
#include "terminal/shell/window/model/panel_forms.h"

#include <gtest/gtest.h>

#include <vector>

#include "terminal/shell/window/model/frame_layout.h"
#include "terminal/shell/window/model/pad_keys.h"

namespace pos::shell {
namespace {

bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

Size size_of(const PixelRect& r) { return {r.width(), r.height()}; }

KeyScreenArea area_of(ScreenSize screen) {
    const FrameRows rows = FrameLayout::rows(screen, screen.height);
    return key_screen_area(screen, {0, rows.top + rows.list, screen.width, screen.height});
}

TEST(PanelFormsTest, GridButtonIds) {
    EXPECT_EQ(grid_form::control_id(0, 0), 1012);
    EXPECT_EQ(grid_form::control_id(2, 9), 1029);
    EXPECT_EQ(grid_form::control_id(4, 5), 1070);
    EXPECT_EQ(grid_form::control_id(5, 0), 0);
    EXPECT_EQ(grid_form::extra_id(0, 0), 1059);
    EXPECT_EQ(grid_form::extra_id(0, 8), 1060);
    EXPECT_EQ(grid_form::extra_id(3, 4), 1066);
    EXPECT_EQ(grid_form::extra_id(3, 3), 0);
    EXPECT_EQ(grid_form::extra_id(1, 0), 0);
}

// Every panel of the key screen stays on it, below the top view and the order line list: the
// grid, the keypad and the edits panel over the free area, the Active panel and the sale panel
// side by side under the keys (their forms' 250 units scaled by the screen), the keyboard over
// all of it.
TEST(PanelFormsTest, EveryPanelStaysOnTheKeyScreen) {
    struct Case {
        ScreenSize screen;
        PixelRect action;
        PixelRect sale;
    } cases[] = {
        {{800, 600}, {5, 562, 380, 600}, {420, 562, 795, 600}},
        {{1024, 768}, {5, 734, 485, 768}, {539, 734, 1019, 768}},
    };
    for (const Case& c : cases) {
        const KeyScreenArea a = area_of(c.screen);
        const ScreenScale s = screen_scale(c.screen);
        EXPECT_EQ(grid_form::panel_rect(a), a.free) << c.screen.width;
        EXPECT_EQ(keypad_form::panel_rect(a), a.free) << c.screen.width;
        EXPECT_EQ(edits_form::panel_rect(a), a.free) << c.screen.width;
        EXPECT_EQ(keyboard_form::panel_rect(a), a.view) << c.screen.width;
        EXPECT_EQ(action_form::panel_rect(a, s), c.action) << c.screen.width;
        EXPECT_EQ(sale_form::panel_rect(a, s), c.sale) << c.screen.width;
        EXPECT_FALSE(overlap(c.action, c.sale)) << c.screen.width;
        EXPECT_FALSE(overlap(c.action, a.free)) << c.screen.width;
        for (const PixelRect& r : {a.free, c.action, c.sale, a.view}) EXPECT_TRUE(inside(r, a.view)) << c.screen.width;
    }
}

// The grid shows its five rows side by side over the panel's width and, down each, the columns
// the page reaches; a column beyond them lies below the panel.
TEST(PanelFormsTest, GridCellsShareThePanelAmongTheColumnsShown) {
    const Size panel{500, 103};
    for (int down : {1, 2, 10}) {
        std::vector<PixelRect> cells;
        for (int r = 0; r < grid_form::kRows; ++r) {
            for (int c = 0; c < down; ++c) cells.push_back(grid_form::cell_rect(r, c, panel, down));
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_TRUE(inside(cells[i], {0, 0, panel.width, panel.height})) << down << " cell " << i;
            for (std::size_t j = i + 1; j < cells.size(); ++j) EXPECT_FALSE(overlap(cells[i], cells[j])) << down;
        }
        // The rows fill the width; the columns shown fill the height.
        EXPECT_EQ(grid_form::cell_rect(0, 0, panel, down).left, 3);
        EXPECT_EQ(grid_form::cell_rect(4, 0, panel, down).right, panel.width - 3);
        EXPECT_EQ(grid_form::cell_rect(0, down - 1, panel, down).bottom, panel.height - 3);
        if (down < grid_form::kColumns) {
            EXPECT_GE(grid_form::cell_rect(0, down, panel, down).top, panel.height);
        }
    }
    // One key down a row: keys as high as the panel; rows are columns of keys from the left.
    const PixelRect first = grid_form::cell_rect(0, 0, panel, 1);
    EXPECT_EQ(first.height(), 97);
    EXPECT_GT(grid_form::cell_rect(1, 0, panel, 1).left, first.right);
    EXPECT_EQ(grid_form::cell_rect(1, 0, panel, 1).top, first.top);
    EXPECT_GT(grid_form::cell_rect(0, 1, panel, 2).top, grid_form::cell_rect(0, 0, panel, 2).bottom);
}

// The keypad in the free area: keys at least as large as the key screen's keys are high (50
// pixels at 800 x 600, scaled), none over another, the prompt and the entry beside them, all on
// the pad; "1" to "5" and "00" above "6" to "9", "0" and BACK; Enter as high as both rows.
TEST(PanelFormsTest, TheKeypadsKeysAreTouchKeysAtBothScreens) {
    for (ScreenSize screen : {ScreenSize{800, 600}, ScreenSize{1024, 768}}) {
        const PixelRect pad = keypad_form::panel_rect(area_of(screen));
        const keypad_form::Layout l = keypad_form::layout(size_of(pad));
        const int least = scale_trunc(50, screen_scale(screen).sy);
        const PixelRect whole{0, 0, pad.width(), pad.height()};
        std::vector<PixelRect> parts{l.prompt, l.entry};
        for (const auto& [id, r] : l.keys) {
            EXPECT_GE(r.width(), least) << screen.width << " key " << id;
            EXPECT_GE(r.height(), least) << screen.width << " key " << id;
            parts.push_back(r);
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(inside(parts[i], whole)) << screen.width << " part " << i;
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(overlap(parts[i], parts[j])) << screen.width << " parts " << i << " " << j;
        }
        EXPECT_GE(l.prompt.width(), 2 * l.key_width) << screen.width;
        // Shown keys by caption: each id of the form's shown keys has its place.
        for (const PadKey& k : keypad_keys()) {
            if (k.shown) {
                EXPECT_GT(l.key(k.id).width(), 0) << k.caption;
            }
        }
        const PixelRect one = l.key(1042), five = l.key(1040), six = l.key(7), zero = l.key(pad_id::kZero);
        EXPECT_EQ(one.top, five.top);
        EXPECT_LT(one.left, five.left);
        EXPECT_GT(six.top, one.top);
        EXPECT_EQ(six.left, one.left);
        EXPECT_EQ(zero.left, five.left);
        const PixelRect enter = l.key(pad_id::kEnter);
        EXPECT_EQ(enter.top, one.top);
        EXPECT_EQ(enter.bottom, six.bottom);
        EXPECT_GT(enter.left, l.key(pad_id::kBack).right);
    }
    // A pad too narrow for square keys narrows them and keeps the prompt's column.
    const keypad_form::Layout narrow = keypad_form::layout({300, 100});
    EXPECT_LT(narrow.key_width, narrow.key_height);
    EXPECT_GE(narrow.prompt.width(), 2 * narrow.key_width);
    EXPECT_LE(narrow.key(pad_id::kEnter).right, 300);
}

// The keyboard's keys stretch from its form to the key screen, keeping their order.
TEST(PanelFormsTest, KeyboardKeysStretchToTheKeyScreen) {
    const Size view{800, 201};
    const PixelRect q = keyboard_form::key_rect(find_pad_key(keyboard_keys(), 1060)->place, view);
    const PixelRect p = keyboard_form::key_rect(find_pad_key(keyboard_keys(), 1069)->place, view);
    const PixelRect enter = keyboard_form::key_rect(find_pad_key(keyboard_keys(), pad_id::kKeyboardEnter)->place, view);
    EXPECT_GT(q.width(), 60);  // 30 units, 45 pixels on the form, stretched by 800 / 495
    EXPECT_LT(q.right, p.left);
    EXPECT_LE(enter.bottom, view.height);
    EXPECT_LE(p.right, view.width);
}

TEST(PanelFormsTest, BoardCellsSpreadEvenly) {
    // 300 pixels less 2 x 2 margin, 3 cells 2 apart: 97, 97 and the 98 left.
    EXPECT_EQ(board_cell(0, 0, 1, 3, {300, 40}), (PixelRect{2, 2, 99, 38}));
    EXPECT_EQ(board_cell(0, 1, 1, 3, {300, 40}), (PixelRect{101, 2, 198, 38}));
    EXPECT_EQ(board_cell(0, 2, 1, 3, {300, 40}), (PixelRect{200, 2, 298, 38}));
    EXPECT_EQ(board_cell(3, 2, 4, 3, {282, 172}).bottom, 170);
    // Row 1 of the sale panel, which the form never shows, lies below it.
    EXPECT_GE(sale_form::cell_rect(1, 0, {375, 38}).top, 38);
    EXPECT_EQ(sale_form::cell_rect(0, 0, {375, 38}).bottom, 36);
}

}  // namespace
}  // namespace pos::shell
