// Amounts as text, both ways, and the American Express ranges.
#include "batchtools/deposit/amount_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::batch {
namespace {

TEST(AmountText, ParseAmount) {
    struct Case {
        const char* field;
        int width;
        long cents;
    };
    // The point is dropped, not used for scaling: "  1.5" gives 15 and not 150. "12.3-" loses its
    // trailing sign and then its point, leaving 123, negated. "12.3499" at width 5 is cut to
    // "12.34" before any digit is read.
    const Case cases[] = {
        {"12.3-", 5, -123},
        {"        ", 8, 0},
        {"   12.34", 8, 1234},
        {"-0005.00", 8, -500},
        {"00012.34", 8, 1234},
        {"  -12.34", 8, -1234},
        {"12.3499", 5, 1234},
        {"0000.05", 7, 5},
        {"12.34   ", 8, 1234},
        {"  1.5", 5, 15},
        {"", 0, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string("\"") + tc.field + "\" width " + std::to_string(tc.width));
        EXPECT_EQ(ParseAmount(tc.field, tc.width), tc.cents);
    }
}

TEST(AmountText, ParseAmountReadsOnlyItsField) {
    // An amount field followed by the next field's digits, as they stand in a record.
    const char record[] = "0012.50-0001234";
    // The first seven characters are "0012.50". The '-' at index 7 belongs to the next field; a
    // read one character too wide would turn 1250 into -1250.
    EXPECT_EQ(ParseAmount(record, 7), 1250);
    EXPECT_EQ(ParseAmount(record + 7, 8), -1234);
}

TEST(AmountText, FormatAmount) {
    struct Case {
        long cents;
        int width;
        const char* text;
    };
    // Widths 2 and 3 return only the hundredths, so -5 loses its sign and 199 its whole part. At
    // width 4 a negative amount has no room for a whole digit, so the zero is left out ("-.05"),
    // while 5 keeps it ("0.05").
    const Case cases[] = {
        {0, 10, "0000000.00"}, {5, 3, ".05"},
        {1234, 8, "00012.34"}, {-1234, 8, "-0012.34"},
        {-5, 3, ".05"},        {199, 2, ".99"},
        {5, 4, "0.05"},        {-5, 4, "-.05"},
        {-100, 5, "-1.00"},    {123456789, 8, "1234567.89"},  // wider than the field: whole
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::to_string(tc.cents) + " width " + std::to_string(tc.width));
        EXPECT_EQ(FormatAmount(tc.cents, tc.width), tc.text);
    }
}

TEST(AmountText, IsAmexCard) {
    struct Case {
        const char* card;  // bytes 45-60
        bool amex;
    };
    // Blanks are trimmed first, so "  34000000123456" counts from its first digit. "34999999" is
    // the top of its range with exactly eight digits; "3499999" has seven and is refused before
    // any comparison.
    const Case cases[] = {
        {"341234567890123 ", true},  {"371234567890123 ", true},  {"351234567890123 ", false},
        {"  34000000123456", true},  {"34999999        ", true},  {"3499999         ", false},
        {"                ", false}, {"33999999999     ", false}, {"38000000000     ", false},
        {"4111111111111111", false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.card);
        std::string charge(128, ' ');
        // Each card text is 16 characters long, blanks included, so the replacement keeps the
        // record at 128 bytes.
        charge.replace(45, 16, tc.card);
        EXPECT_EQ(IsAmexCard(charge.data()), tc.amex);
    }
}

}  // namespace
}  // namespace pos::batch
