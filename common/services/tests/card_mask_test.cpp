#include "common/services/card_mask.h"

#include <gtest/gtest.h>

namespace pos::shared {

namespace {

// A run of 13 to 19 digits is a card number when it passes the check digit, as every card
// number does; it keeps its first six and last four digits.
TEST(CardMask, CardNumbersKeepFirstSixAndLastFour) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"4111111111111111", "411111******1111"},
        {"4222222222222", "422222***2222"},              // 13
        {"6011000990139424009", "601100*********4009"},  // 19
        {"Card 4111111111111111 exp 1225", "Card 411111******1111 exp 1225"},
        // Track data shows nothing past the number's last four digits.
        {"4111111111111111=25121010000012345678", "411111******1111=********************"},
        {"%B4111111111111111^DOE/J^2512", "%B411111******1111^*****^****"},
        {"a1234567890123b 5500000000000004", "a1234567890123b 550000******0004"},
        {"12:34:56 Len:  134", "12:34:56 Len:  134"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(masked(c.in), c.out) << c.in;
    }
}

// Digit runs of a record image that are no card number stay readable in traces: the 16 digits
// that begin every order queue record (record number, time, kind, date), runs that fail the check
// digit, and runs too long for a card number.
TEST(CardMask, DigitRunsThatAreNoCardNumberStay) {
    const char* kept[] = {
        "0002001234563260",                                       // a queue record's first 16 bytes
        "RCV Term 04 Len 136 Hdr|0,4,25,0,0,0000,128| Data|0002001234563260 04",
        "1234567890123",                                          // 13, check digit fails
        "1234567890123456789",                                    // 19, check digit fails
        "41111111111111110000",                                   // 20 digits: no card number
        "123456789012",                                           // 12
    };
    for (const char* t : kept) EXPECT_EQ(masked(t), t);
}

TEST(CardMask, WorksOnRawBytesInPlace) {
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

struct Case {
    const char* in;
    const char* out;
};

TEST(CardMask, TrackDataAndNamesBetweenSeparatorsAreMaskedWhole) {
    const Case cases[] = {
        // Track 2 with its sentinels; a short number right after ';' shows its last four only.
        {";4111111111111111=25121010000012345678?", ";411111******1111=********************?"},
        {";5413330089=2512?", ";******0089=****?"},
        // Track 1: number, name, expiry and discretionary data up to the end sentinel.
        {"%B4111111111111111^DOE/JOHN Q    ^2512101000000000000000000?",
         "%B411111******1111^**************^*************************?"},
        {"[CheckMSRForData] 52 bytes Track1 Data[B4111111111111111^SMITH/JANE^25121010000?]",
         "[CheckMSRForData] 52 bytes Track1 Data[B411111******1111^**********^***********?]"},
        // Without the end sentinel track 1 ends at the first character it cannot carry.
        {"|%B4111111111111111^DOE/J^2512101|rest", "|%B411111******1111^*****^*******|rest"},
        // Names between separators, and a separator without its partner.
        {"Holder ^MUELLER/HANS^", "Holder ^************^"},
        {"x^DOE/J", "x^*****"},
        {"name^DOE/J\r\nnext line 123", "name^*****\r\nnext line 123"},
    };
    for (const auto& c : cases) EXPECT_EQ(masked(c.in), c.out) << c.in;
}

TEST(CardMask, NumbersPrintedInGroupsAreMaskedWhenTheyAreCardNumbers) {
    const Case cases[] = {
        {"4111 1111 1111 1111", "4111 11** **** 1111"},
        {"4111-1111-1111-1111", "4111-11**-****-1111"},
        {"Amex 3782 822463 10005.", "Amex 3782 82**** *0005."},
        {"Card 5500 0000 0000 0004 exp 12 25", "Card 5500 00** **** 0004 exp 12 25"},
        // 19 digits; its first 16 are a card number of their own too.
        {"6011 0009 9013 9424 009", "6011 00** **** ***4 009"},
    };
    for (const auto& c : cases) EXPECT_EQ(masked(c.in), c.out) << c.in;
}

// Order numbers, amounts, times, dates and counts are no card data: short digit runs stay, and
// grouped digits stay unless length and check digit make them a card number.
TEST(CardMask, TextThatIsNoCardDataStaysAsItIs) {
    const char* kept[] = {
        "01/12/04 04:05:09[CDrovik32Doc::SvMesg1] Order 001234 Amount   123.45 Tax     9.88",
        "4111 1111 1111 1112",  // the check digit fails
        "Date 2024-03-14 Time 10:30:15 Terminal 04 Order 001234",
        "    1016 031424 04 001234 ITEM    0101 0101",
        "Qty 12 34 56 78 90 12 34 56",
        "count=1234567 next=0012",
        "123456789012",
        "[CTerminalSocket::ReceiveMsg] mesg: |<03><01>:::<1e><00>|",
    };
    for (const char* t : kept) EXPECT_EQ(masked(t), t);
}

TEST(CardMask, MaskingTwiceChangesNothingMore) {
    const char* texts[] = {
        ";4111111111111111=25121010000012345678?", "%B4111111111111111^DOE/JOHN^2512101?",
        "4111 1111 1111 1111", "a1234567890123b 5500000000000004", "x^DOE/J",
    };
    for (const char* t : texts) {
        std::string once = masked(t);
        EXPECT_EQ(masked(once), once) << t;
    }
}

TEST(CardMask, CheckDigit) {
    for (const char* good : {"4111111111111111", "378282246310005", "5500000000000004", "0"}) {
        EXPECT_TRUE(luhn_valid(good)) << good;
    }
    for (const char* bad : {"4111111111111112", "1234567890123", "", "41111x1111111111"}) {
        EXPECT_FALSE(luhn_valid(bad)) << bad;
    }
}

}  // namespace
}  // namespace pos::shared
