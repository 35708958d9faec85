// Where the engine's panels may go on the key screen, at the two screens the terminals have: the
// free area at the top right and the strip under the keys, worked out by hand from the form of
// the key screen (Fixedsys units of 8 x 15 pixels, scaled by the screen against 800 x 600).
#include "terminal/shell/window/model/key_screen_area.h"

#include <gtest/gtest.h>

#include "terminal/shell/window/model/frame_layout.h"

namespace pos::shell {
namespace {

bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

PixelRect moved(const PixelRect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

struct ScreenCase {
    ScreenSize screen;
    PixelRect view;   // the key screen in the frame: below the top row and the list
    PixelRect free;   // right of the block of programmable keys, above the bottom row of keys
    PixelRect below;  // under the lowest keys
};

// 800 x 600: the rows are 90, 309 and 201 high. The block of programmable keys ends at unit 149
// (298 pixels), the bottom row at the right starts at unit 56 (105 pixels), the lowest keys end
// at unit 86 (161 pixels); the area keeps 2 pixels from them.
// 1024 x 768: rows 90, 436 and 242; the same units scaled by 1.28: 381, 134 and 206 pixels.
const ScreenCase kScreens[] = {
    {{800, 600}, {0, 399, 800, 600}, {300, 399, 800, 502}, {0, 562, 800, 600}},
    {{1024, 768}, {0, 526, 1024, 768}, {383, 526, 1024, 658}, {0, 734, 1024, 768}},
};

PixelRect key_view_of(ScreenSize screen) {
    const FrameRows rows = FrameLayout::rows(screen, screen.height);
    return {0, rows.top + rows.list, screen.width, screen.height};
}

TEST(KeyScreenAreaTest, TheFreeAreaAndTheStripUnderTheKeysAtBothScreens) {
    for (const ScreenCase& c : kScreens) {
        ASSERT_EQ(key_view_of(c.screen), c.view) << c.screen.width;
        const KeyScreenArea a = key_screen_area(c.screen, c.view);
        EXPECT_EQ(a.view, c.view) << c.screen.width;
        EXPECT_EQ(a.free, c.free) << c.screen.width;
        EXPECT_EQ(a.below, c.below) << c.screen.width;
        // Neither takes any of the key screen's own keys.
        for (const PixelRect& k : shown_key_rects(c.screen)) {
            const PixelRect key = moved(k, c.view.left, c.view.top);
            EXPECT_FALSE(overlap(key, a.free)) << c.screen.width << " key at " << key.left << "," << key.top;
            EXPECT_FALSE(overlap(key, a.below)) << c.screen.width << " key at " << key.left << "," << key.top;
        }
    }
}

// While the grid stands at the right (800 x 600: x 432 to 800 from the list's top at 90 down to
// 502; 1024 x 768: x 554 to 1024 down to 658), the keyboard keeps the key screen left of it and
// the free area's panels get a room as high as the free area (103, 132) left of it, 2 pixels above
// the key screen: over the foot of the list's row, clear of the grid, the keys and the top view.
TEST(KeyScreenAreaTest, TheRoomBesideTheGrid) {
    struct Case {
        ScreenSize screen;
        PixelRect grid;
        PixelRect view;
        PixelRect free;
    } cases[] = {
        {{800, 600}, {432, 90, 800, 502}, {0, 399, 430, 600}, {0, 294, 430, 397}},
        {{1024, 768}, {554, 90, 1024, 658}, {0, 526, 552, 768}, {0, 392, 552, 524}},
    };
    for (const Case& c : cases) {
        const KeyScreenArea a = key_screen_area(c.screen, key_view_of(c.screen));
        const KeyScreenArea b = beside_grid(a, c.grid);
        EXPECT_EQ(b.view, c.view) << c.screen.width;
        EXPECT_EQ(b.free, c.free) << c.screen.width;
        EXPECT_EQ(b.below, a.below) << c.screen.width;
        for (const PixelRect& r : {b.view, b.free}) EXPECT_FALSE(overlap(r, c.grid)) << c.screen.width;
        EXPECT_GE(b.free.top, FrameLayout::rows(c.screen, c.screen.height).top) << c.screen.width;
        for (const PixelRect& k : shown_key_rects(c.screen)) {
            EXPECT_FALSE(overlap(moved(k, a.view.left, a.view.top), b.free)) << c.screen.width;
        }
    }
}

// The list's room in its row (800 x 600: x 0 to 800, y 90 to 399): the grid, which reaches the
// row's top, narrows it to the grid's left less 2 pixels; a panel beside the grid ends it 2 pixels
// above that panel, whichever of the two comes first; a panel that misses the row, or one that
// the narrowed list no longer meets, changes nothing.
TEST(KeyScreenAreaTest, TheListsRoomClearOfThePanelsOverItsRow) {
    const PixelRect row{0, 90, 800, 399};
    const PixelRect grid{432, 90, 800, 502};
    const PixelRect keypad{0, 294, 430, 397};
    const PixelRect strip_panel{5, 562, 380, 600};
    const PixelRect right_of_list{432, 300, 800, 397};
    struct Case {
        const char* what;
        std::vector<PixelRect> panels;
        PixelRect list;
    } cases[] = {
        {"no panel", {}, row},
        {"the grid", {grid}, {0, 90, 430, 399}},
        {"the grid and the keypad beside it", {grid, keypad}, {0, 90, 430, 292}},
        {"the keypad, then the grid", {keypad, grid}, {0, 90, 430, 292}},
        {"a panel under the keys", {strip_panel}, row},
        {"the grid, and a panel beside the list's room", {grid, right_of_list}, {0, 90, 430, 399}},
        {"a panel over the whole row", {{0, 90, 800, 399}}, {0, 90, 0, 399}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(order_list_room(row, c.panels), c.list) << c.what;
    }
}

// The largest rectangle at the top right corner, whatever the keys; a view that its keys fill
// leaves none.
TEST(KeyScreenAreaTest, TheLargestRectangleAtTheTopRightCorner) {
    struct Case {
        const char* what;
        std::vector<PixelRect> keys;
        PixelRect expected;
    } cases[] = {
        {"no keys", {}, {0, 0, 100, 50}},
        {"a block at the left", {{0, 0, 40, 50}}, {40, 0, 100, 50}},
        {"a row at the bottom right wins over a thin strip",
         {{0, 0, 40, 50}, {45, 30, 100, 50}},
         {40, 0, 100, 30}},
        {"the band above a low wide block wins over the column beside it",
         {{0, 10, 95, 50}},
         {0, 0, 100, 10}},
        {"keys everywhere", {{0, 0, 100, 50}}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(free_top_right(100, 50, c.keys), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace pos::shell
