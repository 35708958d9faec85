/*
 * Pins down the exact bytes and results of the fixed-width field routines, which work on counted
 * characters. Small helpers build a field, run one routine on it and turn the outcome into a
 * string, so that the table in EdgeCases can hold each call beside its expected outcome. Moves,
 * integer arithmetic and the clock have tests of their own, the clock with a pinned date and time
 * so that the day of the run does not matter.
 */
#include "terminal/shell/core/fixed_field.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "platform/testsupport/pinned_clock.h"

namespace pos::shell {
namespace {

// Each case runs one primitive on a field pre-filled with '#' (so untouched bytes show) and
// reports the field and, where the routine has one, its result as "field|result".
struct FieldCase {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
};

std::string field_of(int width, const std::function<void(char*)>& f) {
    std::string s(static_cast<std::size_t>(width), '#');
    f(s.data());
    return s;
}

std::string with_result(const std::string& field, int result) {
    return field + "|" + std::to_string(result);
}

// The field is 6 wide whatever n is, and only its first n places are reported; the result is 6
// even for n = 3. Keep n within 6, the room that the field has.
std::string short_case(std::int16_t v, int n) {
    int r = 0;
    std::string f = field_of(6, [&](char* d) { r = short_to_field(v, d, static_cast<std::int16_t>(n)); });
    return with_result(f.substr(0, static_cast<std::size_t>(n)), r);
}

// width and n are separate so that a case can hand over more room than it asks to be filled: width
// 3 with n = 0 shows three untouched '#'.
std::string int_case(std::int16_t v, int width, int n) {
    return field_of(width, [&](char* d) { int_to_field(v, d, static_cast<std::int16_t>(n)); });
}

// Works on a copy, since the routines shift the characters in place and a literal cannot be
// written to.
std::string justify_case(const char* text, bool left) {
    std::string f = text;
    auto n = static_cast<std::int16_t>(f.size());
    left ? left_justify_field(f.data(), n) : right_justify_field(f.data(), n);
    return f;
}

std::string to_int_case(const char* text, int n) {
    return std::to_string(field_to_int(text, static_cast<std::int16_t>(n)));
}

// The result is the difference of the first unequal bytes, read as unsigned: 0xFF against 0x01
// gives 255 - 1 = 254, where signed characters would give -2. A count of 65539 narrows to 3 and
// 65532 to -4, and a negative count comes back as the result.
std::string compare_case(const char* a, const char* b, int n) {
    // Passed as int and narrowed as a caller's int would be: only the low 16 bits count.
    return std::to_string(compare_field(a, b, static_cast<std::int16_t>(n)));
}

TEST(FixedField, EdgeCases) {
    // Numbers too long for the field lose digits on the left. int_to_field puts the sign just
    // before the digits, but no further left than the first place: -12345 with n = 3 leaves 345,
    // then the '-' covers the 3 and gives -45. With n = 1 the sign is dropped. short_to_field pads
    // with zeros and keeps a sign only when it has all 6 places. field_to_int skips leading
    // blanks, stops at the first character after the digits and takes at most nine digits, which
    // always fit a 32-bit int.
    const FieldCase cases[] = {
        {"compare ABC/ABD n=3", [] { return compare_case("ABC", "ABD", 3); }, "-1"},
        {"compare ABC/ABD n=2", [] { return compare_case("ABC", "ABD", 2); }, "0"},
        {"compare n=0", [] { return compare_case("ABC", "ABD", 0); }, "0"},
        {"compare n=-4 returns n", [] { return compare_case("ABC", "ABD", -4); }, "-4"},
        {"compare bytes are unsigned", [] { return compare_case("\xFF", "\x01", 1); }, "254"},
        {"compare low 16 bits of n", [] { return compare_case("ABC", "ABD", 65536 + 3); }, "-1"},
        {"compare n=65532 is -4", [] { return compare_case("ABC", "ABD", 65532); }, "-4"},

        {"short 7 n=3", [] { return short_case(7, 3); }, "007|6"},
        {"short -7 n=6", [] { return short_case(-7, 6); }, "-00007|6"},
        {"short 123 n=2 keeps low digits", [] { return short_case(123, 2); }, "23|6"},
        {"short -5 n=5 loses the sign", [] { return short_case(-5, 5); }, "00005|6"},
        {"short -32768 n=6", [] { return short_case(-32768, 6); }, "-32768|6"},

        {"int 0 n=4", [] { return int_case(0, 4, 4); }, "   0"},
        {"int -42 n=5", [] { return int_case(-42, 5, 5); }, "  -42"},
        {"int 12345 n=3 drops left digits", [] { return int_case(12345, 3, 3); }, "345"},
        {"int -5 n=4: sign at n-1", [] { return int_case(-5, 4, 4); }, "  -5"},
        {"int -123 n=4: sign in the first place", [] { return int_case(-123, 4, 4); }, "-123"},
        {"int -12345 n=3: sign replaces a digit", [] { return int_case(-12345, 3, 3); }, "-45"},
        {"int -5 n=2", [] { return int_case(-5, 2, 2); }, "-5"},
        {"int -5 n=1 has no room for the sign", [] { return int_case(-5, 1, 1); }, "5"},
        {"int n=0 writes nothing", [] { return int_case(7, 3, 0); }, "###"},
        {"int -32768 n=6", [] { return int_case(-32768, 6, 6); }, "-32768"},

        {"to_int ' 12AB' n=5", [] { return to_int_case(" 12AB", 5); }, "12"},
        {"to_int 10 digits reads 9", [] { return to_int_case("1234567890", 10); }, "123456789"},
        {"to_int n=3 stops at n", [] { return to_int_case("12345", 3); }, "123"},
        {"to_int sign", [] { return to_int_case("  -17 ", 6); }, "-17"},
        {"to_int no digits", [] { return to_int_case("AB", 2); }, "0"},
        {"to_int n=0", [] { return to_int_case("99", 0); }, "0"},

        {"left justify", [] { return justify_case("  AB", true); }, "AB  "},
        {"right justify", [] { return justify_case("AB  ", false); }, "  AB"},
        {"left justify all blank", [] { return justify_case("    ", true); }, "    "},
        {"right justify all blank", [] { return justify_case("    ", false); }, "    "},
        {"left justify without leading blank", [] { return justify_case("A B ", true); }, "A B "},
        {"right justify without trailing blank", [] { return justify_case(" A B", false); }, " A B"},
        {"left justify inner blanks kept", [] { return justify_case(" A B  ", true); }, "A B   "},
    };
    // EXPECT rather than ASSERT, so that one wrong row does not hide the rows after it.
    for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST(FixedField, MoveCopiesFrontToBackAndSmearsAnOverlap) {
    char buf[] = "ABCDEF";
    EXPECT_EQ(move_field("xyz", buf, 3), 3);
    EXPECT_STREQ(buf, "xyzDEF");
    // Destination one after the source: every byte read was just written.
    EXPECT_EQ(move_field(buf, buf + 1, 4), 4);
    // The 'x' at index 0 is carried on to indexes 1 to 4 and only the F at index 5 survives; a
    // memmove would have given "xxyzDF".
    EXPECT_STREQ(buf, "xxxxxF");
    EXPECT_EQ(move_field("Q", buf, 0), 0);
    EXPECT_STREQ(buf, "xxxxxF");

    char fill = '*';
    // The fill byte is passed by address, and that single byte is repeated over the three places.
    fill_field(buf, &fill, 3);
    EXPECT_STREQ(buf, "***xxF");
}

TEST(FixedField, IntegerHelpers) {
    // The divisor comes first: this is 9 / 4, with the remainder dropped.
    EXPECT_EQ(divide_ints(4, 9), 2);
    EXPECT_EQ(divide_ints(4, -9), -2);  // toward zero
    EXPECT_EQ(divide_ints(-4, 9), -2);
    EXPECT_EQ(divide_ints(5, 0), 0);
    EXPECT_EQ(divide_ints(0, 9), 0);
    // The true quotient, 2147483648, is one more than an int can hold, so the expected result is
    // the wrapped one.
    EXPECT_EQ(divide_ints(-1, INT_MIN), INT_MIN);
    EXPECT_EQ(multiply_ints(-7, 6), -42);
    // Products keep their low 32 bits: 2^32 leaves 0, and the 2^31 of the next line reads as
    // INT_MIN.
    EXPECT_EQ(multiply_ints(65536, 65536), 0);
    EXPECT_EQ(multiply_ints(65536, 32768), INT_MIN);
}

TEST(FixedField, ClockFieldsAndDayOfWeek) {
    // Days count from Monday as 1, so Saturday the 17th gives 6 and Sunday the 18th gives 7, not
    // the 0 that tm_wday has for a Sunday.
    struct Day {
        int day;
        int expected;
    };
    // 12 January 2004 was a Monday.
    for (Day d : {Day{12, 1}, Day{17, 6}, Day{18, 7}}) {
        testsupport::PinnedClock pin(2004, 1, d.day, 4, 5, 9);
        // Six places for the routine to fill, and a seventh byte for the zero that EXPECT_STREQ
        // needs.
        char time[7] = "######";
        char date[7] = "######";
        EXPECT_EQ(get_clock_fields(time, date), d.expected) << d.day;
        EXPECT_STREQ(time, "040509");
        // Month, day and two-digit year. The days used all have two digits, so to_string needs no
        // zero in front.
        EXPECT_EQ(std::string(date), "01" + std::to_string(d.day) + "04");
    }
    testsupport::PinnedClock late(1999, 12, 31, 23, 59, 58);
    char time[7] = "######";
    char date[7] = "######";
    EXPECT_EQ(get_clock_fields(time, date), 5);
    EXPECT_STREQ(time, "235958");
    EXPECT_STREQ(date, "123199");
}

}  // namespace
}  // namespace pos::shell
