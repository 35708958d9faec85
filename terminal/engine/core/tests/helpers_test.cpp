/*
 * Pins the exact text, doubles and state flags that the engine's fixed-width field helpers give
 * for numbers, dates, signs, card names and check line groups. Fields are plain character runs
 * without a terminator, so a 16-bit width travels with the pointer wherever the size varies, and
 * results are compared character by character, blanks included. Some answers come back through
 * engine state instead of a return value, such as the overflow and decimal point flags, while the
 * card and line group helpers take their input from it. Tests therefore set that state first, call
 * the helper, then read the state before the next call can change it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "terminal/engine/tender/card_name.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/check/line_groups.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

// googletest builds a new fixture for each TEST_F, so engine state set in one test does not reach
// the next. Inside a test the table cases share one engine.
class HelpersTest : public EngineTest {
  protected:
    // The edited amount and the overflow flag after it, as "text|flag".
    std::string amount(double v, int d, int w) {
        // Cleared before the call so that a 1 left by an earlier case cannot pass for this one's
        // overflow.
        engine.state.numbers.overflow = 0;
        // The '#' fill shows up in the result wherever the formatter leaves a character of the
        // field unwritten.
        std::string out(static_cast<std::size_t>(w), '#');
        format_amount_field(engine, v, static_cast<std::int16_t>(d), static_cast<std::int16_t>(w), out.data());
        return out + "|" + std::to_string(engine.state.numbers.overflow);
    }

    // Edits its own copy in place and passes the text's size as the field width. The result is as
    // long as the input, so a helper that shifts characters has to blank or drop some.
    std::string reshaped(std::string text, const std::function<void(char*, std::int16_t)>& f) {
        f(text.data(), static_cast<std::int16_t>(text.size()));
        return text;
    }

    // Dates are MMDDYY text. Day numbers run on across the century: "010100" less "123199" is 1,
    // so year 00 counts as following 99.
    std::int32_t day_difference(const char* later, const char* earlier) {
        return date_to_day_number(later) - date_to_day_number(earlier);
    }
};

struct HelperCase {
    const char* what;
    // Run from the loop at the end of the test, not while the table is built, so each case touches
    // the engine in table order.
    std::function<std::string()> run;
    std::string expected;
};

TEST_F(HelpersTest, FieldNumberAndDateCases) {
    auto time_of = [](int hhmm) {
        // Five characters and no terminator, hence the explicit length when the string is made.
        char f[5];
        format_time_hhmm(static_cast<std::int16_t>(hhmm), f);
        return std::string(f, 5);
    };
    auto date_of = [](int mmdd) {
        char f[5];
        format_date_mmdd(static_cast<std::int16_t>(mmdd), f);
        return std::string(f, 5);
    };
    auto six = [](const char* field, int n) {
        // The -1 stays in place when the parser refuses the field, as with seven digits, and so
        // tells a refusal from a parsed 0.
        std::int32_t out = -1;
        parse_six_digit_field(field, out, static_cast<std::int16_t>(n));
        return std::to_string(out);
    };
    auto long_number = [](const char* field, int code) {
        std::int32_t out = -1;
        parse_long_number_field(field, out, static_cast<std::int16_t>(code));
        return std::to_string(out);
    };
    auto find = [](const char* field, char c, int n) {
        // The character is passed by address. Positions count from 1, so '=' after four digits is
        // found at 5, and 0 means absent.
        return std::to_string(find_char_in_field(field, &c, static_cast<std::int16_t>(n)));
    };
    // An amount too wide for its field loses characters on the left and sets the flag: 100000.00
    // needs nine, so width 8 keeps "00000.00", and -12345.67 loses its minus. Ten million either
    // way is edited as zero with the flag set, which prints ".00", whereas a true 0 leaves the
    // field blank. Compressing blanks puts one blank in front and reduces each run to one, so
    // "ABCD" has room for just " ABC".
    const HelperCase cases[] = {
        {"12.345 in 8", [&] { return amount(12.345, 2, 8); }, "   12.35|0"},
        {"12.345 in 6", [&] { return amount(12.345, 2, 6); }, " 12.35|0"},
        {"-0.5", [&] { return amount(-0.5, 2, 8); }, "    -.50|0"},
        {"0 is blank", [&] { return amount(0, 2, 8); }, "        |0"},
        {"10 000 000 overflows as 0", [&] { return amount(10000000, 2, 8); }, "     .00|1"},
        {"-10 000 000 overflows as 0", [&] { return amount(-10000000, 2, 8); }, "    -.00|1"},
        {"99 999.99 fits 8", [&] { return amount(99999.99, 2, 8); }, "99999.99|0"},
        {"100 000.00 does not fit 8", [&] { return amount(100000.00, 2, 8); }, "00000.00|1"},
        {"100 000.00 fits 9", [&] { return amount(100000.00, 2, 9); }, "100000.00|0"},
        {"a lost minus does not fit", [&] { return amount(-12345.67, 2, 8); }, "12345.67|1"},
        {"all eight digits", [&] { return amount(-1234567.89, 2, 11); }, "-1234567.89|0"},
        {"whole amount rounds on .501", [&] { return amount(12.5, 0, 4); }, "  13|0"},
        {"four decimals", [&] { return amount(1234.5678, 4, 9); }, "1234.5678|0"},
        {"wider than the edit line", [&] { return amount(7.25, 2, 16); }, "            7.25|0"},
        {"time 930", [&] { return time_of(930); }, " 9:30"},
        {"time 5", [&] { return time_of(5); }, "  :05"},
        {"date 1225", [&] { return date_of(1225); }, "12/25"},
        {"date 301", [&] { return date_of(301); }, " 3/01"},
        {"1 Jan 2000 - 31 Dec 1999", [&] { return std::to_string(day_difference("010100", "123199")); }, "1"},
        {"1 Mar 2004 - 28 Feb 2004", [&] { return std::to_string(day_difference("030104", "022804")); }, "2"},
        {"1 Mar 2003 - 28 Feb 2003", [&] { return std::to_string(day_difference("030103", "022803")); }, "1"},
        {"1 Jan 1978 is day 1", [&] { return std::to_string(date_to_day_number("010178")); }, "1"},
        {"compress UNO  MIL", [&] { return reshaped("UNO  MIL", compress_blanks); }, " UNO MIL"},
        {"compress loses the last", [&] { return reshaped("ABCD", compress_blanks); }, " ABC"},
        {"compress leading runs", [&] { return reshaped("  A   B ", compress_blanks); }, " A B    "},
        {"strip the point", [&] { return reshaped("  12.50", strip_decimal_point); }, "0  1250"},
        {"zero fill", [&] { return reshaped(" 1 2", zero_fill_blanks); }, "0102"},
        {"minus before digits", [&] { return reshaped("   12.50", insert_minus_sign); }, "  -12.50"},
        {"minus in character 1", [&] { return reshaped(" 1234567", insert_minus_sign); }, "-1234567"},
        {"minus already there", [&] { return reshaped("  -12.5", insert_minus_sign); }, "  -12.5"},
        {"minus into a blank field", [&] { return reshaped("        ", insert_minus_sign); }, "        "},
        {"negate a positive amount", [&] { return reshaped("    3.00", toggle_minus_sign); }, "   -3.00"},
        {"negate a negative amount", [&] { return reshaped("   -3.00", toggle_minus_sign); }, "    3.00"},
        {"negate a full-width negative", [&] { return reshaped("-1234.56", toggle_minus_sign); }, " 1234.56"},
        {"negate a blank field", [&] { return reshaped("        ", toggle_minus_sign); }, "        "},
        {"'=' at 5", [&] { return find("1234=5678", '=', 9); }, "5"},
        {"absent", [&] { return find("12345678", '=', 8); }, "0"},
        {"six digits of 12345", [&] { return six("12345", 5); }, "12345"},
        {"six digits refuse 7", [&] { return six("1234567", 7); }, "-1"},
        {"long number of 5", [&] { return long_number("12345", 5); }, "12345"},
        {"long number of 6", [&] { return long_number("123456", 6); }, "123456"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

// A '-' counts even between digits, so "1-2" is -12, and blanks after the number do not scale it.
// The point flag covers what was read before the stop: "2T.00" ends at the T and reports no point.
TEST_F(HelpersTest, RealFieldsReadSignPointAndDigits) {
    struct Case {
        const char* field;
        double value;
        int point;
    } cases[] = {
        {" -12.50", -12.5, 1},
        {"  1250", 1250, 0},
        {"12.345", 12.345, 1},
        {"1-2", -12, 0},
        {"      ", 0, 0},
        // The first character that is neither digit, point, blank nor '-' ends the number.
        {"1.25\r\x03", 1.25, 1},
        {"0.50\r", 0.5, 1},
        {"2T.00", 2, 0},
        {"5,00", 5, 0},
        {"5=", 5, 0},
        {"12 LB", 12, 0},
        {"12.50   ", 12.5, 1},
    };
    for (const auto& c : cases) {
        // 99 is no case's value, so an output left unwritten fails the comparison.
        double out = 99;
        auto n = static_cast<std::int16_t>(std::strlen(c.field));
        // The result is the width plus one even when the number ends early: "5=" gives 3.
        EXPECT_EQ(parse_real_field(engine, c.field, n, out), n + 1) << c.field;
        // An exact comparison: 12.345 has to come out as the very double the literal stands for.
        EXPECT_EQ(out, c.value) << c.field;
        EXPECT_EQ(engine.state.numbers.decimal_point, c.point) << c.field;
    }
}

// The doubles that rounding leaves: the 0.00501 term decides the edge, and amounts of a
// hundred thousand and more keep their cents even in the usual 8-character width.
TEST_F(HelpersTest, RoundAmountPinsTheDoubleAtItsEdges) {
    // With the 0.00501 term, 1.004 becomes 1.00901 and stays 1.00, while 1.005 becomes 1.01001 and
    // gives 1.01. The value and its text can part: 123456.78 keeps its value while eight
    // characters show "23456.78" with the flag set. At ten million the value itself becomes 0.
    struct Case {
        double in;
        int width;
        double out;
        const char* text;
        int overflow;
    } cases[] = {
        {2.675, 8, 2.68, "    2.68", 0},
        {1.004, 8, 1.00, "    1.00", 0},
        {1.005, 8, 1.01, "    1.01", 0},
        {0.995, 8, 1.00, "    1.00", 0},
        {0.994, 8, 0.99, "     .99", 0},
        {-2.675, 8, -2.68, "   -2.68", 0},
        {-0.5, 8, -0.50, "    -.50", 0},
        {99999.99, 8, 99999.99, "99999.99", 0},
        {100000.004, 8, 100000.00, "00000.00", 1},
        {123456.78, 8, 123456.78, "23456.78", 1},
        {65536.01, 8, 65536.01, "65536.01", 0},
        {1234.5, 99, 1234.50, " 1234.50", 0},
        {10000000.0, 10, 0.0, "       .00", 1},
    };
    for (const auto& c : cases) {
        engine.state.numbers.overflow = 0;
        double v = c.in;
        // Ten characters hold the largest width the cases use as given. The width of 99 is edited
        // as 8, which is why the comparison length below falls back to 8.
        char text[10];
        std::memset(text, '#', sizeof text);
        round_amount(engine, v, 2, static_cast<std::int16_t>(c.width), text);
        int w = c.width > 10 ? 8 : c.width;
        EXPECT_DOUBLE_EQ(v, c.out) << c.in;
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(w)), c.text) << c.in;
        EXPECT_EQ(engine.state.numbers.overflow, c.overflow) << c.in;
    }
}

TEST_F(HelpersTest, EnteredAmountsByMode) {
    // Mode 1 takes the value as cents, 1250 giving 12.50, and mode 2 rounds it to cents. Mode 4
    // multiplies the entry by a unit price in cents: 3.00 times 199 gives 5.97. The decimals apply
    // to an entry without a point, so "3" with two decimals is 0.03 and gives 0.06, while "1.5"
    // stays 1.5 although three are set.
    struct Case {
        int mode;
        const char* entered;
        std::int32_t unit_price;
        int decimals;
        double value_in;
        double value_out;
        const char* text;
    } cases[] = {
        {1, "        ", 0, 0, 1250, 12.50, "   12.50"},
        {2, "        ", 0, 0, 3.333, 3.33, "    3.33"},
        {4, "    3.00", 199, 2, 0, 5.97, "    5.97"},
        {4, "       3", 199, 2, 0, 0.06, "     .06"},
        {4, "   1.5  ", 2500, 3, 0, 3.75, "    3.75"},
        {4, "  150000", 100, 0, 0, 150000.00, "50000.00"},
    };
    for (const auto& c : cases) {
        double v = c.value_in;
        char buffer[8];
        convert_entered_amount(engine, static_cast<std::int16_t>(c.mode), c.entered, 8, c.unit_price,
                               static_cast<std::int16_t>(c.decimals), v, buffer);
        EXPECT_DOUBLE_EQ(v, c.value_out) << c.mode << " " << c.entered;
        EXPECT_EQ(std::string(buffer, 8), c.text) << c.mode << " " << c.entered;
    }
    // Mode 3 only reads the buffer back.
    double v = 0;
    char buffer[8] = {' ', ' ', ' ', '4', '2', '.', '1', '0'};
    convert_entered_amount(engine, 3, "", 8, 0, 0, v, buffer);
    EXPECT_DOUBLE_EQ(v, 42.10);
}

TEST_F(HelpersTest, DecimalPointIsDroppedOnlyForWholeAmounts) {
    auto trimmed = [&](std::string f) {
        trim_decimal_zero(engine, f.data(), static_cast<std::int16_t>(f.size()));
        return f;
    };
    EXPECT_EQ(trimmed("   12.50"), "   12.50");
    // Mode 2 takes the point out and moves the digits right, keeping the width: "   12.50" becomes
    // "    1250". A zero that would then lead is blanked, so ".05" ends as a single 5. The setting
    // holds for both checks below.
    engine.state.facility.amount_mode = 2;
    EXPECT_EQ(trimmed("   12.50"), "    1250");
    EXPECT_EQ(trimmed("     .05"), "       5");
}

TEST_F(HelpersTest, CardNameBetweenEqualsAndBang) {
    // Fills all 40 characters of the card text. Counting from 1, the '=' is at 18 and the '!' at
    // 29, so 29 - 18 - 2 = 9 characters are taken and the other 11 of the name field become
    // blanks.
    std::memcpy(engine.state.keys.card_text, ";4000123412341234=JOHN SMITH!0099?      ", 40);
    char name[20];
    std::memset(name, '#', sizeof name);
    extract_card_name(engine, name);
    // a - b - 2 characters after the '=': the last one before the '!' is left out.
    EXPECT_EQ(std::string(name, 20), "JOHN SMIT           ");
}

TEST_F(HelpersTest, CardNameFromTheFirstFittingFormat) {
    // There is neither '=' nor '!' here, so the name has to come from the format records. Counting
    // from 1, "6011" starts at 2 and the name at 6.
    std::memcpy(engine.state.keys.card_text, ";6011ABCDEFGH00000000000000000000000000?", 40);
    auto format = [&](int n, const char* match, int match_position, int match_length, int name_position,
                      int name_length) {
        // A record is 12 characters of match text padded with blanks, then four single-byte
        // numbers. A match text longer than 12 would run into those numbers.
        std::uint8_t r[16];
        std::memset(r, ' ', 12);
        std::memcpy(r, match, std::strlen(match));
        r[12] = static_cast<std::uint8_t>(match_position);
        r[13] = static_cast<std::uint8_t>(match_length);
        r[14] = static_cast<std::uint8_t>(name_position);
        r[15] = static_cast<std::uint8_t>(name_length);
        // Writing a record number again replaces that record, which the second half of the test
        // relies on for record 3.
        engine.state.tables.write(Role::kCardFormats, n, r);
    };
    // Records 1 and 2 must both be passed over to reach 3: a matching record without a name
    // position does not end the search.
    format(1, "5999", 2, 4, 6, 4);  // does not match
    format(2, "6011", 2, 4, 0, 4);  // no name position
    format(3, "6011", 2, 4, 6, 8);
    char name[20];
    std::memset(name, '#', sizeof name);
    extract_card_name(engine, name);
    EXPECT_EQ(std::string(name, 20), "ABCDEFGH            ");

    // No format fits: the name stays as it was.
    format(3, "6012", 2, 4, 6, 8);
    // Filled again so that a name left alone can be told from one that was blanked.
    std::memset(name, '#', sizeof name);
    extract_card_name(engine, name);
    EXPECT_EQ(std::string(name, 20), std::string(20, '#'));
}

TEST_F(HelpersTest, LineGroupsTakeTheCurrentGroup) {
    CheckState& c = engine.state.check;
    c.line_count = 4;
    std::int16_t firsts[4] = {2, 0, 1, 5};
    for (int i = 0; i < 4; ++i) c.line_pairs[i][0] = firsts[i];
    c.current_group = 2;
    std::int16_t v = 0;
    line_group_value(engine, 3, v);
    EXPECT_EQ(v, 2);  // line 3 (group 1) now goes with the current group 2
    EXPECT_EQ(c.line_pairs[1][1], 0);
    EXPECT_EQ(c.last_group, 2);
    // Past the line count reads the last line; above 3 leaves v alone.
    v = 1;
    // v starts at 1 so that the 0 expected next must have been written by the call.
    line_group_value(engine, 9, v);
    EXPECT_EQ(v, 0);  // line 4: group 5 is neither 0 nor 1-3, its second value stays 0
    v = 4;
    line_group_value(engine, 1, v);
    EXPECT_EQ(v, 4);
    // While another order is reviewed the value is stored.
    engine.state.order.review_flag = 1;
    v = 3;
    line_group_value(engine, 2, v);
    EXPECT_EQ(c.line_pairs[1][0], 3);
}

}  // namespace
}  // namespace pos::engine
