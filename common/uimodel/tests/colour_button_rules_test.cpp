/*
 * Pins the button drawing arithmetic to exact colours and pixel positions. The cases sit on both
 * sides of each special rule: one ring against several, sides around the small-side limit,
 * automatic against explicit layout. A change to the rounding or to the order of the adjustments
 * therefore shows up as a wrong number.
 */
#include "common/uimodel/colour_button_rules.h"

#include <gtest/gtest.h>

namespace pos::shell {
namespace {

TEST(Bevel, DepthOneIsWhiteOverGreyAndSunkenSwapsThem) {
    auto raised = bevel_rings(1, ButtonKind::kColorButton2);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].top, 0xFFFFFFu);
    EXPECT_EQ(raised[0].left, 0xFFFFFFu);
    EXPECT_EQ(raised[0].bottom, 0x808080u);
    EXPECT_EQ(raised[0].right, 0x808080u);
    auto sunken = bevel_rings(-1, ButtonKind::kColorButton2);
    EXPECT_EQ(sunken[0].top, 0x808080u);
    EXPECT_EQ(sunken[0].bottom, 0xFFFFFFu);
    EXPECT_TRUE(bevel_rings(0, ButtonKind::kColorButton).empty());
}

TEST(Bevel, DeeperBevelsUseGreyLevelsPerRing) {
    // Ring i: light 192 + 63 / (i + 1), dark 255 / (i + 2).
    auto rings = bevel_rings(3, ButtonKind::kColorButton2);
    // The size is asserted, not merely expected, so a wrong count ends the test before the loop
    // indexes past the end.
    ASSERT_EQ(rings.size(), 3u);
    const ColourRef light[] = {0xFFFFFF, 0xDFDFDF, 0xD5D5D5};
    const ColourRef dark[] = {0x7F7F7F, 0x555555, 0x3F3F3F};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rings[i].inset, i);
        EXPECT_EQ(rings[i].top, light[i]) << i;
        EXPECT_EQ(rings[i].right, dark[i]) << i;
    }
    // The innermost ring of a sunken bevel.
    auto cb2 = bevel_rings(-3, ButtonKind::kColorButton2);
    EXPECT_EQ(cb2[2].bottom, 0x010101u);
    EXPECT_EQ(cb2[2].right, 0xFFFFFFu);
    // The middle ring keeps its computed light level, 192 + 63 / 2 = 223 or 0xDF, which shows that
    // the special colours stop at the innermost ring.
    EXPECT_EQ(cb2[1].bottom, 0xDFDFDFu);
    auto cb = bevel_rings(-3, ButtonKind::kColorButton);
    EXPECT_EQ(cb[2].bottom, 0x010101u);
    EXPECT_EQ(cb[2].right, 0x010101u);
}

TEST(FocusFrame, InsetByAQuarterOfASmallSide) {
    EXPECT_EQ(focus_inset(60, 12), 3);
    // 10 / 4 truncates to 2.
    EXPECT_EQ(focus_inset(60, 10), 2);
    EXPECT_EQ(focus_inset(60, 40), 3);
    // Here the width is the smaller side, so the rule must not look at the height alone.
    EXPECT_EQ(focus_inset(15, 60), 3);
    EXPECT_EQ(focus_inset(8, 60), 2);
}

TEST(Caption, TildeAfterTheFirstCharacterMakesTwoLines) {
    auto two = caption_lines("NEW~ORDER");
    EXPECT_TRUE(two.two_lines);
    EXPECT_EQ(two.first, "NEW");
    EXPECT_EQ(two.second, "ORDER");
    auto one = caption_lines("~ORDER");
    EXPECT_FALSE(one.two_lines);
    EXPECT_EQ(one.first, "~ORDER");
}

// Since 0 stands for the face colour, black cannot be asked for as a third colour.
TEST(Colours, AThirdColourOfZeroIsTheFace) {
    EXPECT_EQ(third_colour(0x0000BC, 0), 0x0000BCu);
    EXPECT_EQ(third_colour(0x0000BC, 0x123456), 0x123456u);
}

TEST(Placement, PictureAndCaption) {
    const Size client{100, 40};
    const Size image{32, 32};
    const Size text{30, 14};
    ButtonLayout automatic;
    // Picture at the margin with a caption, centred without one; a pressed button moves by one.
    EXPECT_EQ(image_place(automatic, client, image, true, false), (Point{4, 4}));
    // (100 - 32) / 2 is 34 across and (40 - 32) / 2 is 4 down, the same y as with a caption.
    EXPECT_EQ(image_place(automatic, client, image, false, false), (Point{34, 4}));
    EXPECT_EQ(image_place(automatic, client, image, false, true), (Point{35, 5}));
    // The caption centred in the room right of the picture; y centred less one.
    EXPECT_EQ(caption_place(automatic, client, image, true, text, false), (Point{44 + 13, 12}));
    // (40 - 14) / 2 is 13, and the one-pixel lift makes it 12. When pressed, the added pixel
    // brings it back to 13.
    EXPECT_EQ(caption_place(automatic, client, image, false, text, false), (Point{35, 12}));
    EXPECT_EQ(caption_place(automatic, client, image, false, text, true), (Point{36, 13}));
    // SetTextFormat(5, 0): 5 from the left at the top; (-1, -1): centred both ways.
    ButtonLayout at{false, {kCentred, kCentred}, {5, 0}};
    // The y of 0 is explicit, so it is not lifted to -1.
    EXPECT_EQ(caption_place(at, client, image, false, text, false), (Point{5, 0}));
    ButtonLayout centred{false, {kCentred, kCentred}, {kCentred, kCentred}};
    EXPECT_EQ(caption_place(centred, client, image, false, text, false), (Point{35, 12}));
    // Without automatic layout the caption flag has no effect: the picture is centred at 34
    // instead of standing at the margin of 4.
    EXPECT_EQ(image_place(centred, client, image, true, false), (Point{34, 4}));
}

TEST(Span, FromTheInitialRectangle) {
    const PixelRect initial{10, 20, 60, 50};
    EXPECT_EQ(span_rect(initial, 1, 1), initial);
    // The initial cell is 50 wide and 30 high. Two columns end at 10 + 100 and three rows at 20 +
    // 90, while the top left corner stays put.
    EXPECT_EQ(span_rect(initial, 2, 1), (PixelRect{10, 20, 110, 50}));
    EXPECT_EQ(span_rect(initial, 1, 3), (PixelRect{10, 20, 60, 110}));
}

}  // namespace
}  // namespace pos::shell
