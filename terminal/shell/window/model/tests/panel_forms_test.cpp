// Where the panels go on the screen, how their keys share the room they get, and the ids of the
// preset grid's buttons.
#include "terminal/shell/window/model/panel_forms.h"

#include <gtest/gtest.h>

#include <vector>

#include "terminal/shell/window/model/frame_layout.h"
#include "terminal/shell/window/model/pad_keys.h"

namespace pos::shell {
namespace {

bool forms_overlap(const PixelRect& a, const PixelRect& b) {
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

// Every panel of the key screen but the grid stays on it, below the top view and the order line
// list: the keypad and the edits panel over the free area, the Active panel and the sale panel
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
        EXPECT_EQ(keypad_form::panel_rect(a), a.free) << c.screen.width;
        EXPECT_EQ(edits_form::panel_rect(a), a.free) << c.screen.width;
        EXPECT_EQ(keyboard_form::panel_rect(a), a.view) << c.screen.width;
        EXPECT_EQ(action_form::panel_rect(a, s), c.action) << c.screen.width;
        EXPECT_EQ(sale_form::panel_rect(a, s), c.sale) << c.screen.width;
        EXPECT_FALSE(forms_overlap(c.action, c.sale)) << c.screen.width;
        EXPECT_FALSE(forms_overlap(c.action, a.free)) << c.screen.width;
        for (const PixelRect& r : {a.free, c.action, c.sale, a.view}) EXPECT_TRUE(inside(r, a.view)) << c.screen.width;
    }
}

// The grid keeps its form's tall shape at the screen's right: its form's 245 units across (368
// pixels at 800 x 600, 470 at 1024 x 768), from the list's top (the top view's row is 90 high)
// down to the free area's bottom (2 pixels above the key screen's bottom row of keys), so that it
// covers no field of the top view and no key of the key screen.
TEST(PanelFormsTest, TheGridStandsTallAtTheScreensRight) {
    struct Case {
        ScreenSize screen;
        PixelRect grid;
    } cases[] = {
        {{800, 600}, {432, 90, 800, 502}},
        {{1024, 768}, {554, 90, 1024, 658}},
    };
    for (const Case& c : cases) {
        const FrameRows rows = FrameLayout::rows(c.screen, c.screen.height);
        const KeyScreenArea a = area_of(c.screen);
        const PixelRect grid = grid_form::panel_rect(a, rows.top, screen_scale(c.screen));
        EXPECT_EQ(grid, c.grid) << c.screen.width;
        EXPECT_GE(grid.top, top_view_layout(c.screen).bottom) << c.screen.width;
        for (const PixelRect& k : shown_key_rects(c.screen)) {
            const PixelRect key{k.left, k.top + a.view.top, k.right, k.bottom + a.view.top};
            EXPECT_FALSE(forms_overlap(grid, key)) << c.screen.width << " key at " << key.left << "," << key.top;
        }
    }
    // A free area narrower than the form: the grid takes it and no more.
    KeyScreenArea narrow = area_of({800, 600});
    narrow.free.left = 600;
    EXPECT_EQ(grid_form::panel_rect(narrow, 90, screen_scale({800, 600})), (PixelRect{600, 90, 800, 502}));
}

// The five rows stand side by side across the grid and the ten columns top down over its height,
// whatever the page holds: a full page's keys at 800 x 600 are 72 or 73 pixels across and 40 or
// 41 down (41 and 40 pixels apart), at 1024 x 768 at least 92 by 55.
TEST(PanelFormsTest, GridCellsShareTheGridWhateverThePage) {
    struct Case {
        Size panel;
        int least_width;
        int least_height;
    } cases[] = {{{368, 412}, 72, 40}, {{470, 568}, 92, 55}};
    for (const Case& c : cases) {
        std::vector<PixelRect> cells;
        for (int r = 0; r < grid_form::kRows; ++r) {
            for (int col = 0; col < grid_form::kColumns; ++col) {
                const PixelRect cell = grid_form::cell_rect(r, col, c.panel);
                EXPECT_GE(cell.width(), c.least_width) << c.panel.width << " cell " << r << "," << col;
                EXPECT_GE(cell.height(), c.least_height) << c.panel.width << " cell " << r << "," << col;
                cells.push_back(cell);
            }
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_TRUE(inside(cells[i], {0, 0, c.panel.width, c.panel.height}))
                << c.panel.width << " cell " << i;
            for (std::size_t j = i + 1; j < cells.size(); ++j)
                EXPECT_FALSE(forms_overlap(cells[i], cells[j])) << c.panel.width << " cells " << i << " " << j;
        }
        // The rows fill the width, the columns the height, a pixel in from the edges.
        EXPECT_EQ(grid_form::cell_rect(0, 0, c.panel).left, 1);
        EXPECT_EQ(grid_form::cell_rect(0, 0, c.panel).top, 1);
        EXPECT_EQ(grid_form::cell_rect(4, 0, c.panel).right, c.panel.width - 1);
        EXPECT_EQ(grid_form::cell_rect(0, 9, c.panel).bottom, c.panel.height - 1);
    }
    // Row 2 is the third column of keys from the left, column 7 the eighth key down.
    const Size panel{368, 412};
    EXPECT_EQ(grid_form::cell_rect(2, 7, panel), (PixelRect{147, 288, 220, 328}));
    EXPECT_EQ(grid_form::cell_rect(2, 7, panel).top, grid_form::cell_rect(0, 7, panel).top);
    EXPECT_EQ(grid_form::cell_rect(2, 7, panel).left, grid_form::cell_rect(2, 0, panel).left);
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
                EXPECT_FALSE(forms_overlap(parts[i], parts[j])) << screen.width << " parts " << i << " " << j;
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
    // Beside the grid (left of it, as high as the free area) the keys stay touch keys: 45 x 50 at
    // 800 x 600.
    for (ScreenSize screen : {ScreenSize{800, 600}, ScreenSize{1024, 768}}) {
        const KeyScreenArea a = area_of(screen);
        const PixelRect grid =
            grid_form::panel_rect(a, FrameLayout::rows(screen, screen.height).top, screen_scale(screen));
        const keypad_form::Layout l =
            keypad_form::layout(size_of(keypad_form::panel_rect(beside_grid(a, grid))));
        const int least = scale_trunc(40, screen_scale(screen).sy);
        EXPECT_GE(l.key_width, least) << screen.width;
        EXPECT_GE(l.key_height, least) << screen.width;
        EXPECT_GE(l.prompt.width(), 2 * l.key_width) << screen.width;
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
    // No key reaches over another, and every one stays on the keyboard.
    const auto keys = keyboard_keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const PixelRect a = keyboard_form::key_rect(keys[i].place, view);
        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= view.width && a.bottom <= view.height) << keys[i].id;
        for (std::size_t j = i + 1; j < keys.size(); ++j) {
            const PixelRect b = keyboard_form::key_rect(keys[j].place, view);
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                << keys[i].id << " and " << keys[j].id;
        }
    }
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
