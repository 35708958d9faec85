#include "terminal/shell/window/model/order_line_list.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::shell {
namespace {

constexpr ColourRef kBlue = 0xFF0000;
constexpr ColourRef kYellow = 0x00FFFF;
constexpr ColourRef kCyan = 0xFFFF00;
constexpr ColourRef kBlack = 0x000000;
constexpr ColourRef kWhite = 0xFFFFFF;

// A line of `n` blanks with `c` at 0-based column `at`.
std::string line_with(std::size_t n, std::size_t at, char c) {
    std::string s(n, ' ');
    s[at] = c;
    return s;
}

TEST(OrderLineList, LineColoursFromTheMarkersAndTheMark) {
    struct Case {
        const char* what;
        std::string text;
        int index;  // even or odd row
        LineColours want;
    } cases[] = {
        {"plain even", "2 BURGER", 0, {kBlack, kWhite}},
        {"plain odd", "2 BURGER", 1, {kBlack, 0xEBEBEB}},
        {"V at column 32, even", line_with(40, 32, 'V'), 0, {kBlue, kYellow}},
        {"V at column 32, odd", line_with(40, 32, 'V'), 1, {kBlue, 0x00EBEB}},
        {"V at column 32 of a 33-character line", line_with(33, 32, 'V'), 2, {kBlue, kYellow}},
        {"V at column 70", line_with(71, 70, 'V'), 3, {kBlue, 0x00EBEB}},
        {"^ at column 70 is cyan whatever else", line_with(71, 70, '^'), 1, {kBlack, kCyan}},
        {"^ at column 70 with V at 32", [] {
             std::string s = line_with(75, 32, 'V');
             s[70] = '^';
             return s;
         }(), 0, {kBlack, kCyan}},
        {"V at column 31 is no marker", line_with(40, 31, 'V'), 0, {kBlack, kWhite}},
        {"V beyond the 75 characters read", line_with(78, 76, 'V'), 0, {kBlack, kWhite}},
        {"an 'e' at column 79 is not read", line_with(80, 79, 'e'), 0, {kBlack, kWhite}},
        {"empty", "", 1, {kBlack, 0xEBEBEB}},
    };
    for (const auto& c : cases) {
        OrderLineList list;
        for (int i = 0; i < c.index; ++i) list.add_line("filler");
        list.add_line(c.text);
        EXPECT_EQ(list.colours(c.index), c.want) << c.what;
    }
}

// Column 32 counts only in a line that reaches it: a shorter line is never marked, also where
// the store held a longer, marked line before.
TEST(OrderLineList, ColumnThirtyTwoOnlyInALineThatReachesIt) {
    OrderLineList list;
    list.add_line(line_with(40, 32, 'V'));
    ASSERT_EQ(list.colours(0).background, kYellow);
    for (std::size_t n : {24u, 30u, 32u}) {
        list.replace_line(0, std::string(n, 'x'));
        EXPECT_EQ(list.colours(0), (LineColours{kBlack, kWhite})) << n;
    }
}

TEST(OrderLineList, LinesAtAndAfterTheColourMark) {
    OrderLineList list;
    for (int i = 0; i < 5; ++i) list.add_line(line_with(71, 70, '^'));
    list.set_mark(3);
    EXPECT_EQ(list.colours(2), (LineColours{kBlack, kCyan}));
    EXPECT_EQ(list.colours(3), (LineColours{kWhite, 0x013333}));
    EXPECT_EQ(list.colours(4), (LineColours{kWhite, 0x013333}));
}

TEST(OrderLineList, ReadingLines) {
    OrderLineList list;
    list.add_line("ONE");
    list.add_line(std::string(100, 'L'));
    list.add_line("THREE");
    EXPECT_EQ(list.read_line(5), "");
    EXPECT_EQ(list.read_line(-1), "");
    EXPECT_EQ(list.read_line(0), "ONE");
    EXPECT_EQ(list.read_line(1), std::string(75, 'L'));
    EXPECT_EQ(list.read_line(1, 10), std::string(10, 'L'));
    EXPECT_EQ(list.draw_text(1), std::string(80, 'L'));
}

TEST(OrderLineList, ReplacingOnlyACountedLine) {
    OrderLineList list;
    list.add_line("A");
    list.add_line("B");
    EXPECT_FALSE(list.replace_line(-1, "X"));
    EXPECT_FALSE(list.replace_line(2, "X"));
    EXPECT_TRUE(list.replace_line(1, "Z"));
    EXPECT_EQ(list.read_line(0), "A");
    EXPECT_EQ(list.read_line(1), "Z");
}

// Request 96 drops the last lines' item and count; "000" or a number past the lines did, in
// the old list, write in front of the store: they are ignored now.
TEST(OrderLineList, TruncationWithinTheLinesOnly) {
    OrderLineList list;
    for (const char* t : {"A", "B", "C"}) list.add_line(t);
    EXPECT_FALSE(list.truncate(0));
    EXPECT_FALSE(list.truncate(4));
    EXPECT_EQ(list.line_count(), 3);
    EXPECT_EQ(list.item_count(), 3);
    EXPECT_TRUE(list.truncate(3));
    EXPECT_EQ(list.line_count(), 2);
    EXPECT_EQ(list.item_count(), 2);
    // The store keeps the entry; the next add overwrites it.
    EXPECT_EQ(list.store_size(), 3u);
    EXPECT_EQ(list.add_line("D"), 2);
    EXPECT_EQ(list.read_line(2), "D");
    EXPECT_EQ(list.store_size(), 3u);
    // From the middle: item n - 1 goes, the count becomes n - 1, the next add comes at n - 1.
    EXPECT_TRUE(list.truncate(2));
    EXPECT_EQ(list.line_count(), 1);
    EXPECT_EQ(list.item_count(), 2);
    EXPECT_EQ(list.add_line("E"), 1);
    EXPECT_EQ(list.item_count(), 3);
    EXPECT_EQ(list.read_line(1), "E");
    list.clear();
    EXPECT_EQ(list.line_count(), 0);
    EXPECT_EQ(list.item_count(), 0);
    EXPECT_EQ(list.read_line(0), "");
}

TEST(OrderLineList, SelectedAndFocusedStates) {
    OrderLineList list;
    for (const char* t : {"A", "B", "C"}) list.add_line(t);
    // Request 37 with "000": line -1 is no line (the old list highlighted every line).
    EXPECT_FALSE(list.highlight_line(-1));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(list.selected(i));
    EXPECT_TRUE(list.highlight_line(1));
    EXPECT_TRUE(list.highlight_line(2));
    EXPECT_TRUE(list.selected(1));
    EXPECT_TRUE(list.selected(2));
    EXPECT_TRUE(list.focused(2));
    EXPECT_FALSE(list.focused(1));
    EXPECT_EQ(list.clear_line_state(1), 1);
    EXPECT_FALSE(list.selected(1));
    EXPECT_TRUE(list.selected(2));
    EXPECT_EQ(list.clear_line_state(3), 0);
    EXPECT_EQ(list.clear_line_state(-1), 1);
    EXPECT_FALSE(list.selected(2));
    EXPECT_FALSE(list.focused(2));
}

TEST(OrderLineList, TouchesRightOfSevenHundredAreIgnored) {
    OrderLineList list;
    for (const char* t : {"A", "B", "C"}) list.add_line(t);
    list.press(700, 1);
    EXPECT_FALSE(list.button_held());
    EXPECT_FALSE(list.selected(1));
    EXPECT_EQ(list.release(700, 1), std::nullopt);
    list.press(750, 0);
    EXPECT_FALSE(list.selected(0));

    list.press(699, 0);
    EXPECT_TRUE(list.button_held());
    EXPECT_TRUE(list.selected(0));
    // Dragging moves the selection with the finger.
    list.move(1);
    EXPECT_FALSE(list.selected(0));
    EXPECT_TRUE(list.selected(1));
    EXPECT_EQ(list.release(699, 1), std::optional<int>(1));
    EXPECT_FALSE(list.button_held());
    // A release beside the lines selects nothing.
    list.press(10, -1);
    EXPECT_EQ(list.release(10, -1), std::nullopt);
}

TEST(OrderLineList, ArrowKeysBecomeInputBytes) {
    EXPECT_EQ(OrderLineList::arrow_key_byte(0x28), std::optional<std::uint8_t>(10));
    EXPECT_EQ(OrderLineList::arrow_key_byte(0x26), std::optional<std::uint8_t>(24));
    EXPECT_EQ(OrderLineList::arrow_key_byte(0x25), std::nullopt);
}

TEST(FitLine, CutsWithDotsWhatDoesNotFit) {
    auto ten_per_char = [](std::string_view t) { return static_cast<int>(t.size()) * 10; };
    struct Case {
        std::string text;
        int width;
        std::string want;
    } cases[] = {
        {"ABCDEFGHI", 104, "ABCDEFGHI"},    // 90 < 100
        {"ABCDEFGHIJ", 104, "ABCDEFG..."},  // 100 is not less than 100
        {"ABCDEFGHIJKLMNOP", 104, "ABCDEFG..."},
        {"ABCDE", 20, "A..."},              // at least one character stays
        {"", 104, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_line(c.text, c.width, ten_per_char), c.want) << c.text;
}

}  // namespace
}  // namespace pos::shell
