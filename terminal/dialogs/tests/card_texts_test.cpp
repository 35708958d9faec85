// The card forms' shared texts: amounts as typed, the check digit, track 2 and its expiry, the
// tagged values of an answer, and card data as the screen shows it.
#include "terminal/dialogs/card_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pos::shell::card {
namespace {

// Digits without a point count as cents, so 1234 is 12.34 and 5 is 0.05, while one digit after a
// point is tenths: 50.5 is 50.50. Each case goes through both functions, and a text already in the
// eight-character form must come back unchanged.
TEST(CardTexts, AmountsAsTypedAreCentsWithoutAPoint) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{{"1234", "   12.34"},
                                           {"12.34", "   12.34"},
                                           {"   12.34", "   12.34"},
                                           {"    0.00", "    0.00"},
                                           {"", "    0.00"},
                                           {"5", "    0.05"},
                                           {".5", "    0.01"},  // a point at 0 is no point: 0 cents of .5
                                           {"  -5.00", "   -5.00"},
                                           {"-500", "   -5.00"},
                                           {"50.5", "   50.50"}}) {
        EXPECT_EQ(amount_text(amount_of(c.typed)), c.shown) << c.typed;
    }
    // Short texts are filled with blanks on the left; long ones lose their end, here the 90.
    EXPECT_EQ(eight("12.5"), "    12.5");
    EXPECT_EQ(eight("1234567890"), "12345678");
}

// This is the Luhn sum, doubling every second digit from the right: 79927398713 adds up to 70, a
// multiple of ten, and a last digit of 0 gives 67. An empty number passes, so true does not mean
// that a number is there.
TEST(CardTexts, CheckDigit) {
    EXPECT_TRUE(check_digit_ok(""));
    EXPECT_TRUE(check_digit_ok("4111111111111111"));
    EXPECT_FALSE(check_digit_ok("4111111111111112"));
    EXPECT_TRUE(check_digit_ok("378282246310005"));
    EXPECT_TRUE(check_digit_ok("79927398713"));
    EXPECT_FALSE(check_digit_ok("79927398710"));
}

TEST(CardTexts, TrackTwoOutOfAReadersText) {
    const std::string swipe = "%B4111111111111111^DOE/JOHN^2512101?;4111111111111111=2512101?";
    EXPECT_EQ(track2_of(swipe), "4111111111111111=2512101");
    EXPECT_EQ(track2_of("4111111111111111=2512101?"), "4111111111111111=2512101");
    EXPECT_EQ(track2_of(""), "");
    EXPECT_EQ(track_expiry("4111111111111111=2512101"), "2512");
    // Without a usable separator the expiry is the fixed 1249, so a caller cannot tell it from one
    // that was read.
    EXPECT_EQ(track_expiry("4111111111111111"), "1249");
    EXPECT_EQ(track_expiry("41111=2512101"), "1249");  // '=' at 10 or before is no separator
    EXPECT_EQ(before_equals("4111111111111111=2512101"), "4111111111111111");
    EXPECT_EQ(before_equals("4111111111111111"), "4111111111111111");
}

TEST(CardTexts, TaggedValuesOfAnAnswer) {
    const std::string text = "APPROVED  B1     10.00B3     35.00 SV 12345678 DB 00000777   1.25";
    bool found = false;
    EXPECT_DOUBLE_EQ(tagged_amount(text, "B1", &found), 10.00);
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(tagged_amount(text, "B3"), 35.00);
    // A missing tag and a zero amount both return 0; the found flag alone separates them.
    EXPECT_DOUBLE_EQ(tagged_amount(text, "B4", &found), 0);
    EXPECT_FALSE(found);
    EXPECT_DOUBLE_EQ(tagged_amount("B1 99.999", "B1"), 0);  // at position 0 the tag is not taken
    EXPECT_DOUBLE_EQ(tagged_amount("xB1    12.3456", "B1"), 12.34);
    EXPECT_EQ(tagged_text(text, "SV", 8), "12345678");
    EXPECT_EQ(tagged_text(text, "DB", 8), "00000777");
    EXPECT_FALSE(tagged_text("SV 1234", "SV", 8).has_value());  // at 5 or before
    EXPECT_FALSE(tagged_text(text, "CK", 8).has_value());
    // The fee starts 14 characters after "DB".
    EXPECT_DOUBLE_EQ(debit_fee("APPROVED  DB 00000777   1.259"), 1.25);
    EXPECT_DOUBLE_EQ(debit_fee("APPROVED  no tag at all         1.50"), 0);
    EXPECT_DOUBLE_EQ(debit_fee("APPROVED  DB 00000777   x.25"), 0);
}

// The start sentinel and everything from the equals sign on are left out before masking, so the
// last four digits are the card's and not the track's. Fewer than four characters are masked
// whole.
TEST(CardTexts, CardDataShowsOnlyTheLastFourDigits) {
    EXPECT_EQ(shown_card_number("4111111111111111=2512101"), "************1111");
    EXPECT_EQ(shown_card_number(";5454545454545454=2612?"), "************5454");
    EXPECT_EQ(shown_card_number("4111111111111111"), "************1111");
    EXPECT_EQ(shown_card_number(""), "");
    EXPECT_EQ(shown_card_number("123"), "***");
}

}  // namespace
}  // namespace pos::shell::card
