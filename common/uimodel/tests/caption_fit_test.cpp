// A key's caption fitted to its key, measured with a fixed-pitch font whose characters are 0.6 of
// its pixel size wide and whose lines are 2 pixels higher than its size.
#include "common/uimodel/caption_fit.h"

#include <gtest/gtest.h>

namespace pos::shell {
namespace {

const CaptionMetrics kMono{
    [](std::string_view text, int px) { return static_cast<int>(text.size()) * px * 6 / 10; },
    [](int px) { return px + 2; },
};

struct Case {
    const char* what;
    std::vector<std::string> caption;
    Size room;
    int preferred;
    int pixel_size;
    std::vector<std::string> lines;
    bool rewrapped;
    bool elided;
};

TEST(CaptionFitTest, ShrinksThenBreaksThenCutsAtTheEndOnly) {
    // clang-format off
    const Case cases[] = {
        {"fits as it is, blanks of the engine's field dropped", {"CLASSIC "}, {100, 40}, 16, 16, {"CLASSIC"}, false, false},
        {"a leading blank is dropped as well", {" CLEAR"}, {100, 40}, 16, 16, {"CLEAR"}, false, false},
        // 7 characters in 60 pixels: 60 / 4.2 = 14.
        {"shrinks to the width", {"CHICKEN "}, {60, 40}, 16, 14, {"CHICKEN"}, false, false},
        // 10 characters in 89 pixels at most 14 (84), not 15 (90).
        {"a key screen key's caption", {"HidePreset"}, {89, 40}, 16, 14, {"HidePreset"}, false, false},
        {"two lines shrink to the height", {"Open", "Order"}, {200, 30}, 16, 13, {"Open", "Order"}, false, false},
        // At 9 pixels "TAX EXEMPT" is 54 wide; its words fit on a line each.
        {"broken at the blank at the smallest size", {"TAX EXEMPT"}, {40, 40}, 16, 9, {"TAX", "EXEMPT"}, true, false},
        // 5.4 pixels a character: "SUPER.." is 37.8 pixels, "SUPERC.." 43.2.
        {"a word too long is cut at its end and marked", {"SUPERCALIFRAGILISTIC"}, {40, 30}, 16, 9, {"SUPER.."}, false, true},
        // One line of 11 pixels in a room 12 high: the second word's line is dropped and marked.
        {"lines beyond the room's height", {"TAX EXEMPT"}, {40, 12}, 16, 9, {"TAX.."}, true, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        const FittedCaption f = fit_caption(c.caption, c.room, c.preferred, kSmallestCaptionPixels, kMono);
        EXPECT_EQ(f.pixel_size, c.pixel_size) << c.what;
        EXPECT_EQ(f.lines, c.lines) << c.what;
        EXPECT_EQ(f.rewrapped, c.rewrapped) << c.what;
        EXPECT_EQ(f.elided, c.elided) << c.what;
        // Whatever it took, no line is wider than the room: nothing is cut at both edges.
        for (const std::string& line : f.lines)
            EXPECT_LE(kMono.width(line, f.pixel_size), c.room.width) << c.what;
    }
}

// A smaller key's font is never taken below the smallest readable size, even for one letter.
TEST(CaptionFitTest, NeverBelowTheSmallestSize) {
    const FittedCaption f = fit_caption({"W"}, {3, 3}, 16, kSmallestCaptionPixels, kMono);
    EXPECT_EQ(f.pixel_size, kSmallestCaptionPixels);
    EXPECT_TRUE(f.elided);
}

// The room inside a key: its bevel and two pixels of face on every side.
TEST(CaptionFitTest, RoomInsideTheBevel) {
    EXPECT_EQ(caption_room({94, 50}, 3).width, 84);
    EXPECT_EQ(caption_room({94, 50}, -3).height, 40);
    EXPECT_EQ(caption_room({4, 4}, 3).width, 0);
}

}  // namespace
}  // namespace pos::shell
