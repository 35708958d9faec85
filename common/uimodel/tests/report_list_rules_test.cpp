/*
 * Checks the list rules through their results: the direction after successive clicks, the ordering
 * of texts and the choice of background.
 */
#include "common/uimodel/report_list_rules.h"

#include <gtest/gtest.h>

namespace pos::shell {
namespace {

TEST(ReportSort, DescendingFirstThenEachClickTurnsIt) {
    ReportSort s;
    s.click(1);
    EXPECT_EQ(s.column(), 1);
    EXPECT_FALSE(s.ascending());
    // "apple" comes before "berry", so the raw result is negative and the descending direction
    // turns it positive.
    EXPECT_GT(s.compare("apple", "berry"), 0);
    s.click(1);
    EXPECT_TRUE(s.ascending());
    EXPECT_LT(s.compare("apple", "berry"), 0);
    // Column 1 was left ascending, so this shows that a new column starts descending and does not
    // inherit the direction.
    s.click(2);
    EXPECT_EQ(s.column(), 2);
    EXPECT_FALSE(s.ascending());
}

TEST(ReportSort, CaseDoesNotCount) {
    EXPECT_EQ(compare_no_case("Smith", "SMITH"), 0);
    EXPECT_LT(compare_no_case("adams", "Baker"), 0);
    // When one text is the beginning of the other, the shorter sorts first.
    EXPECT_LT(compare_no_case("ab", "abc"), 0);
    EXPECT_GT(compare_no_case("b", "A"), 0);
}

TEST(ReportColumn, CaptionWidthPlusFifteen) { EXPECT_EQ(report_column_width(60), 75); }

// The first five rows have equal face and window colours and no colour set, so one is picked. In
// the last two the current value comes back unchanged, because the colours differ or one is
// already set.
TEST(ReportTextBackground, OnlyWhenUnsetAndFaceEqualsWindow) {
    struct Case {
        ColourRef current, face, window, want;
    } cases[] = {
        {kNoColour, 0xFFFFFF, 0xFFFFFF, 0xC0C0C0},
        {kDefaultColourMarker, 0xF0F0F0, 0xF0F0F0, 0xFFFFFF},
        {kNoColour, 0x535353, 0x535353, 0x000000},
        {kNoColour, 0x202020, 0x202020, 0x535353},
        {kNoColour, 0x7F7F7F, 0x7F7F7F, 0x535353},  // 381: not above 382
        {kNoColour, 0xC0C0C0, 0xFFFFFF, kNoColour},
        {0x00FF00, 0xFFFFFF, 0xFFFFFF, 0x00FF00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report_text_background(c.current, c.face, c.window), c.want) << std::hex << c.face;
    }
}

}  // namespace
}  // namespace pos::shell
