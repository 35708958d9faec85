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
