#include "terminal/shell/window/model/top_view_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::shell {
namespace {

TEST(TopViewFields, KeepTheLastCharactersOfEachField) {
    TopViewFields f;
    f.append_text(1, std::string(29, 'a'));
    f.append_text(1, "ABC");
    EXPECT_EQ(f.text(1), std::string(27, 'a') + "ABC");
    // A full-width line replaces the field.
    f.append_text(3, "old prompt");
    f.append_text(3, std::string(30, 'P'));
    EXPECT_EQ(f.text(3), std::string(30, 'P'));
    f.append_text(4, std::string(50, 'x'));
    f.append_text(4, "Y");
    EXPECT_EQ(f.text(4), std::string(49, 'x') + "Y");
}

// Field 2 keeps its last 50 characters whatever the length of what comes.
TEST(TopViewFields, FieldTwoKeepsFiftyOfALongerText) {
    TopViewFields f;
    std::string long_text;
    for (int i = 0; i < 120; ++i) long_text += static_cast<char>('0' + i % 10);
    f.append_text(2, long_text);
    EXPECT_EQ(f.text(2), long_text.substr(70));
}

TEST(TopViewFields, CharactersScrollInAndZeroAddsNothing) {
    TopViewFields f;
    EXPECT_FALSE(f.append_char(3, 0));
    EXPECT_EQ(f.text(3), "");
    for (char c : std::string("0123456789012345678901234567890123")) f.append_char(3, static_cast<std::uint8_t>(c));
    EXPECT_EQ(f.text(3), "456789012345678901234567890123");
    // Control characters are kept like any other.
    f.append_char(3, '\r');
    EXPECT_EQ(f.text(3).back(), '\r');
    f.append_text(7, "nowhere");
    EXPECT_EQ(f.text(7), "");
}

TEST(TopViewFields, FieldsAndTheirControls) {
    struct Case {
        int n, id, kept;
    } cases[] = {{1, 1519, 30}, {2, 1517, 50}, {3, 1516, 30}, {4, 1518, 50}};
    for (const auto& c : cases) {
        EXPECT_EQ(TopViewFields::field(c.n).control_id, c.id);
        EXPECT_EQ(TopViewFields::field(c.n).kept, static_cast<std::size_t>(c.kept));
    }
}

// The fields span the screen's width as the key screen's keys do (the form across scaled by the
// screen against 800 pixels) and fill the top row's height (the whole-number factor down).
TEST(TopViewFields, FieldsSpanTheScreensWidthAndFillTheRow) {
    struct Case {
        ScreenSize screen;
        int field;
        PixelRect expected;
    } cases[] = {
        // The form: field 1 at 1, 0, 167 x 28 units; field 2 at 168, 0, 230 x 28; field 4 at 172,
        // 28, 226 x 18; units of 2 x 1.875 pixels.
        {{800, 600}, 1, {2, 0, 336, 53}},
        {{800, 600}, 2, {336, 0, 796, 53}},
        {{800, 600}, 4, {344, 53, 796, 86}},
        // 1024 x 768: across by 1.28, down by 1 (the top row keeps its 88 pixels).
        {{1024, 768}, 1, {2, 0, 430, 53}},
        {{1024, 768}, 2, {430, 0, 1018, 53}},
        {{1024, 768}, 4, {440, 53, 1018, 86}},
        // 1600 x 1200: both factors 2.
        {{1600, 1200}, 4, {688, 106, 1592, 172}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TopViewFields::field_rect(c.field, c.screen), c.expected) << c.screen.width << " field " << c.field;
    }
}

}  // namespace
}  // namespace pos::shell
