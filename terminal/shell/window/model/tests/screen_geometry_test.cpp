#include "terminal/shell/window/model/frame_layout.h"
#include "common/uimodel/screen_geometry.h"

#include <gtest/gtest.h>

namespace pos::shell {
namespace {

TEST(DialogUnits, RoundHalfAwayFromZeroAsMulDivDoes) {
    struct Case {
        int a, b, c, want;
    } cases[] = {
        {47, 15, 8, 88},   // 88.125
        {82, 15, 8, 154},  // 153.75
        {29, 15, 8, 54},   // 54.375
        {3, 1, 2, 2},      // 1.5 rounds up
        {-3, 1, 2, -2},    // and away from zero below it
        {5, 15, 8, 9},     // 9.375
        {7, 3, 0, -1},     // no divisor
    };
    for (const auto& k : cases) EXPECT_EQ(mul_div(k.a, k.b, k.c), k.want) << k.a << "*" << k.b << "/" << k.c;
}

TEST(DialogUnits, FormPlacesBecomePixelsWithTheFixedsysBaseUnits) {
    // V1 of the key form at 2, 2, 47 x 27 units: 8 / 4 across, 15 / 8 down.
    EXPECT_EQ(map_dialog_rect({2, 2, 47, 27}), (PixelRect{4, 4, 98, 54}));
    // ENTER at 298, 56, 47 x 30.
    EXPECT_EQ(map_dialog_rect({298, 56, 47, 30}), (PixelRect{596, 105, 690, 161}));
}

TEST(ScreenScale, IsTheScreenAgainstTheDesignOf800By600) {
    const ScreenScale same = screen_scale({800, 600});
    EXPECT_EQ(scale_trunc(397, same.sx), 397);
    EXPECT_EQ(scale_trunc(82, same.sy), 82);
    const ScreenScale large = screen_scale({1024, 768});
    EXPECT_EQ(scale_trunc(397, large.sx), 508);  // 508.16
    EXPECT_EQ(scale_trunc(82, large.sy), 104);   // 104.96
}

TEST(FrameLayout, ViewsLayoutsAt800By600And1024By768) {
    EXPECT_EQ(top_view_layout({800, 600}), (PixelRect{0, 0, 784, 88}));
    EXPECT_EQ(key_view_layout({800, 600}), (PixelRect{0, 0, 794, 154}));
    // The top view's factors are whole numbers: 1024 x 768 gives the 800 x 600 rectangle.
    EXPECT_EQ(top_view_layout({1024, 768}), (PixelRect{0, 0, 784, 88}));
    EXPECT_EQ(key_view_layout({1024, 768}), (PixelRect{0, 0, 1016, 195}));
    // 784 x 94 units at 1600 x 1200.
    EXPECT_EQ(top_view_layout({1600, 1200}), (PixelRect{0, 0, 1568, 176}));
    // Below 800 x 600 the top view has no height.
    EXPECT_EQ(top_view_layout({640, 480}).height(), 0);
}

TEST(FrameLayout, RowsOfTheFrame) {
    struct Case {
        ScreenSize screen;
        int frame_height;
        FrameRows want;
    } cases[] = {
        // top 88 + 2; list 600 - 88 - 154 - 49; the key row takes the rest.
        {{800, 600}, 600, {90, 309, 201}},
        // The top row stays 90; list 768 - 88 - 195 - 49.
        {{1024, 768}, 768, {90, 436, 242}},
        // A frame too small for the fixed rows plus 49: the list gets no height.
        {{800, 600}, 280, {90, 0, 190}},
        {{800, 600}, 291, {90, 0, 201}},
        // No top view layout below 800 x 600: the rows stay as they were created.
        {{640, 480}, 480, {90, 300, 90}},
        // And the key row gets nothing when those fill the frame.
        {{640, 480}, 350, {90, 300, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameLayout::rows(c.screen, c.frame_height), c.want)
            << c.screen.width << "x" << c.screen.height << " frame " << c.frame_height;
    }
}

}  // namespace
}  // namespace pos::shell
