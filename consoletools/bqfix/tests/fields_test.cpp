// The tool's readings of a record's fields: the two amount readings, the report's amount column,
// the card type table and the account number as the report shows it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "consoletools/bqfix/amounts.h"
#include "consoletools/bqfix/card_type.h"
#include "consoletools/bqfix/item_line.h"

namespace pos::bqfix {
namespace {

const std::uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

struct ReadingCase {
    const char* field;  // the 8 characters of the amount field
    long pairing;
    long plain;
};

TEST(AmountReadings, PairingAndPlainReadingsOfTheSameField) {
    const ReadingCase cases[] = {
        {"00025.00", 2500, 2500},
        {"-0025.00", -2500, -2500},
        {"  -25.00", -2500, -2500},
        {"   25.00", 2500, 2500},
        {"00000.00", 0, 0},
        {"     .05", 5, 5},
        {"99999.99", 9999999, 9999999},
        // A '-' anywhere makes a pairing value negative; the plain reading stops at it.
        {"00-25.00", 0, 0},
        {"00025.0-", -250, 250},
        {"-0025.0-", -250, -250},
        // The plain reading takes a '+'; the pairing reading stops at it.
        {"+0025.00", 0, 2500},
        // Both stop at the first character that is not a digit.
        {"   12.3 ", 123, 123},
        {"ABCDE.FG", 0, 0},
        {"        ", 0, 0},
    };
    for (const auto& c : cases) {
        std::string field = c.field;
        EXPECT_EQ(pairing_cents(bytes(field)), c.pairing) << '"' << c.field << '"';
        EXPECT_EQ(plain_cents(bytes(field)), c.plain) << '"' << c.field << '"';
    }
}

TEST(AmountColumn, SevenColumnsWithLeadingZerosBlanked) {
    const struct {
        long cents;
        const char* shown;
    } cases[] = {
        {0, "    .00"},
        {5, "    .05"},
        {100, "   1.00"},
        {2500, "  25.00"},
        {100000, "1000.00"},
        {999999, "9999.99"},
        {-1, "-   .01"},
        {-2500, "- 25.00"},
        {-99999, "-999.99"},
        // Beyond the column's range the leading digits are lost.
        {1000000, "    .00"},
        {1234567, "2345.67"},
        {-100000, "-000.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(amount_column(c.cents), c.shown) << c.cents;
}

TEST(CardType, FirstMatchingPrefixGivesTheCode) {
    const struct {
        const char* account;
        const char* code;
    } cases[] = {
        {"30569309025904  ", "DC"}, {"34000000000000  ", "AX"}, {"36000000000000  ", "DC"},
        {"378282246310005 ", "AX"}, {"38520000023237  ", "DC"}, {"39300000000000  ", "CB"},
        {"39400000000000  ", "CB"}, {"39500000000000  ", "  "}, {"35000000000000  ", "  "},
        {"4111111111111111", "VI"}, {"5100000000000000", "MC"}, {"5555555555554444", "MC"},
        {"5600000000000000", "  "}, {"6011000990139424", "DS"}, {"6012000000000000", "  "},
        {"                ", "  "},
    };
    for (const auto& c : cases) {
        std::string account = c.account;
        EXPECT_EQ(card_type_code(bytes(account)), c.code) << c.account;
    }
}

TEST(MaskedAccount, OnlyTheLastFourDigitsShowAndTheWidthIsKept) {
    const struct {
        const char* account;
        const char* shown;
    } cases[] = {
        {"4111111111111111", "************1111"}, {"378282246310005 ", "***********0005 "},
        {"  4111111111  12", "  ********11  12"}, {"123             ", "123             "},
        {"                ", "                "},
    };
    for (const auto& c : cases) {
        std::string account = c.account;
        EXPECT_EQ(masked_account(bytes(account), 16), c.shown) << c.account;
    }
}

}  // namespace
}  // namespace pos::bqfix
