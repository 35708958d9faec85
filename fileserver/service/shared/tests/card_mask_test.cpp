/*
 * Checks the masking of digit runs through both entry points: a table of texts goes through
 * masked(), and a string with non-text bytes is changed in place by mask_card_numbers().
 */
#include "fileserver/service/shared/card_mask.h"

#include <gtest/gtest.h>

namespace pos::shared {

namespace {

// Runs are judged one by one. In the track data case '=' separates a run of 16 from one of 20, so
// the first gets 6 stars and the second 10.
TEST(CardMask, RunsOfThirteenOrMoreDigitsKeepFirstSixAndLastFour) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"4111111111111111", "411111******1111"},
        {"123456789012", "123456789012"},                // 12 digits: not a card number
        {"1234567890123", "123456***0123"},              // 13
        {"1234567890123456789", "123456*********6789"},  // 19
        {"Card 4111111111111111 exp 1225", "Card 411111******1111 exp 1225"},
        {"4111111111111111=25121010000012345678", "411111******1111=251210**********5678"},
        {"%B4111111111111111^DOE/J^2512", "%B411111******1111^DOE/J^2512"},
        {"a1234567890123b 5500000000000004", "a123456***0123b 550000******0004"},
        {"12:34:56 Len:  134", "12:34:56 Len:  134"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(masked(c.in), c.out) << c.in;
    }
}

TEST(CardMask, WorksOnRawBytesInPlace) {
    // The length 18 (2 bytes, 15 digits, 1 byte) must be given, since the leading zero byte would
    // otherwise end the string at once.
    std::string bytes(
        "\x00\x01"
        "378282246310005"
        "\xff",
        18);
    mask_card_numbers(bytes);
    EXPECT_EQ(bytes, std::string("\x00\x01"
                                 "378282*****0005"
                                 "\xff",
                                 18));
}

}  // namespace
}  // namespace pos::shared
