/*
 * Checks the colours chosen from a row's first-column text against the shared hand-worked table,
 * then the edge of the stretch that is searched.
 */
#include "orderdisplay/console/list_colours.h"

#include <gtest/gtest.h>

#include "orderdisplay/console/tests/order_display_cases.h"

namespace pos::od {
namespace {

std::optional<Rgb> rgb(const std::optional<oracle::Colour>& c) {
    if (!c) return std::nullopt;
    return Rgb{c->r, c->g, c->b};
}

TEST(ListColours, HandWorkedMarkers) {
    for (const auto& c : oracle::marker_colour_cases) {
        SCOPED_TRACE(c.name);
        std::optional<RowColours> got = row_colours(c.first_column);
        // A row without colours must match a case whose text and background are both nullopt.
        EXPECT_EQ(got ? std::optional<Rgb>(got->text) : std::nullopt, rgb(c.text));
        EXPECT_EQ(got ? std::optional<Rgb>(got->background) : std::nullopt, rgb(c.background));
    }
}

// The 40 characters read include the digit: a '#' at 37 reaches it, one at 38 does not.
TEST(ListColours, DigitMustLieWithinTheFortyCharactersRead) {
    // With 37 letters the digit sits at index 39, the last one read; with 38 it falls at 40.
    EXPECT_EQ(row_colours(std::string(37, 'X') + "##3"), (RowColours{{255, 255, 0}, {255, 0, 0}}));
    EXPECT_EQ(row_colours(std::string(38, 'X') + "##3"), std::nullopt);
}

}  // namespace
}  // namespace pos::od
