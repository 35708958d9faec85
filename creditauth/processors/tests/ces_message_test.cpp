/*
 * Checks the text side of the CES exchange without a host or queues, from tables of inputs and
 * exact expected bytes. On the way out, a request record goes through FormatCesRequest, which
 * either frames it or refuses it with a reason, and CesAmountCents is tested alone for the amount
 * rules. On the way back, ParseCesAnswer cuts a raw response into two fields, and StoreCesAnswer
 * turns a response into the result bytes of a record. The stored date and time come from the
 * clock, which therefore has to be pinned first.
 */
#include "creditauth/processors/ces_message.h"

#include <gtest/gtest.h>

#include "creditauth/exchange/tests/test_request.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/testsupport/pinned_clock.h"

namespace pos::cr {
namespace {

using namespace std::string_literals;
using testing::Bytes;
using testing::MakeRequestRecord;
using testing::TestRequest;

const std::string kSep = "\x1c";
// Both card blocks are 50 characters after the separator and differ in the last 24: zeros for
// Visa, blanks for Master Card. kSep has to stay above them, as it is read while they are built.
const std::string kVisaBlock = kSep + "A014Y" + std::string(21, ' ') + std::string(24, '0');
const std::string kMasterCardBlock = kSep + "A014Y" + std::string(45, ' ');

// An empty address leaves the postal code field out of the request.
TestRequest Keyed(std::string account, std::string expiry, std::string amount, std::string address = "") {
    TestRequest t;
    t.account = std::move(account);
    t.expiry = std::move(expiry);
    t.amount = std::move(amount);
    t.address = std::move(address);
    return t;
}

// The track holds both account and expiry, so neither is set, and the request has one field where
// a keyed card has two.
TestRequest Swiped(std::string track, std::string amount) {
    TestRequest t;
    t.card_input = 1;
    t.track = std::move(track);
    t.amount = std::move(amount);
    return t;
}

struct RequestCase {
    const char* name;
    TestRequest request;
    const char* card_type;
    const char* merchant;
    const char* terminal;
    bool multi_trans;
    // The check byte is the XOR of all characters after STX up to and including ETX. Leaving the
    // postal code out of the first case, for example, removes a separator (0x1c) and "12345"
    // (0x31), while its 24 blanks cancel out: 0x45 becomes 0x68, the check byte of the second
    // case.
    std::string expected;  // the framed request, check byte worked out by hand
};

// The cases differ by entry and card type. Keyed cards send "01" after the card data, swiped ones
// "90". Of the last two-digit fields, "71" goes with a keyed Visa and "00" with the rest. The
// third character of the text after the first separator is "H" when a card block follows and "@"
// when none does, as for American Express and Discover.
TEST(FormatCesRequest, BuildsTheRequestFieldByField) {
    // Holds for the cases with full-width numbers; the last two write their own. There "12345" is
    // filled with zeros to 12 and "1234567" keeps its last six digits, while numbers already
    // blank-padded to full width are sent unchanged.
    const std::string head = "123456789012"s + "000001" + kSep;
    const RequestCase cases[] = {
        {"keyed Visa with a 5-digit postal code", Keyed("4111111111111111", "1227", "25.00", "12345"), "VI",
         "123456789012", "000001", false,
         "\x02"
         "E." +
             head + "l@HO@H@@" + kSep + "11" + kSep + "2500" + kSep + "4111111111111111" + kSep + "1227" +
             kVisaBlock + kSep + "01" + kSep + "2" + kSep + "71" + kSep + "12345    " + std::string(20, ' ') +
             "\x03\x45"},
        {"keyed Visa without address text", Keyed("4111111111111111", "1227", "25.00"), "VI", "123456789012",
         "000001", false,
         "\x02"
         "E." +
             head + "l@HO@H@@" + kSep + "11" + kSep + "2500" + kSep + "4111111111111111" + kSep + "1227" +
             kVisaBlock + kSep + "01" + kSep + "2" + kSep + "71" + "\x03\x68"},
        {"swiped Visa", Swiped("4111111111111111=27121010000000000999", "25.00"), "VI", "123456789012",
         "000001", false,
         "\x02"
         "E." +
             head + "p@HN" + kSep + "11" + kSep + "2500" + kSep + "4111111111111111=27121010000000000999" +
             kVisaBlock + kSep + "90" + kSep + "2" + kSep + "00" + "\x03\x5b"},
        {"keyed Master Card, 0.45 sent as 100", Keyed("5500000000000004", "0128", "0.45"), "MC",
         "123456789012", "000001", false,
         "\x02"
         "E." +
             head + "l@HO@H@@" + kSep + "11" + kSep + "100" + kSep + "5500000000000004" + kSep + "0128" +
             kMasterCardBlock + kSep + "01" + kSep + "2" + kSep + "00" + "\x03\x54"},
        {"swiped American Express: no card block", Swiped("378282246310005=27121015432112345", "19.99"), "AX",
         "123456789012", "000001", false,
         "\x02"
         "E." +
             head + "p@@N" + kSep + "11" + kSep + "1999" + kSep + "378282246310005=27121015432112345" + kSep +
             "90" + kSep + "2" + kSep + "00" + "\x03\x42"},
        {"keyed Discover sale, 4-character address text not sent",
         Keyed("6011000000000004", "0930", "12.50", "1234"), "DS", "123456789012", "000001", false,
         "\x02"
         "E." +
             head + "l@@O@H@@" + kSep + "11" + kSep + "1250" + kSep + "6011000000000004" + kSep + "0930" +
             kSep + "01" + kSep + "2" + kSep + "00" + "\x03\x7d"},
        {"multi-transaction, numbers held short and long", Keyed("6011000000000004", "0930", "5.00"), "DS",
         "12345", "1234567", true,
         "\x02"
         "T." +
             "000000012345"s + "234567" + kSep + "l@@O@H@@" + kSep + "11" + kSep + "500" + kSep +
             "6011000000000004" + kSep + "0930" + kSep + "01" + kSep + "2" + kSep + "00" + "\x03\x5c"},
        {"numbers held blank-padded pass as they are; 7-character postal code padded to 9",
         Keyed("4111111111111111", "1227", "1000.00", "K1A 0B1"), "VI", "       12345", "     1", false,
         "\x02"
         "E." +
             "       12345"s + "     1" + kSep + "l@HO@H@@" + kSep + "11" + kSep + "100000" + kSep +
             "4111111111111111" + kSep + "1227" + kVisaBlock + kSep + "01" + kSep + "2" + kSep + "71" + kSep +
             "K1A 0B1  " + std::string(20, ' ') + "\x03\x29"},
    };
    for (const auto& c : cases) {
        CCesSettings ces;
        ces.merchant_nbr = c.merchant;
        ces.terminal_nbr = c.terminal;
        ces.multi_trans = c.multi_trans;
        const auto record = MakeRequestRecord(c.request);
        std::string framed, message;
        // The card type is an argument here, so a case can pair any account with any type. ASSERT
        // ends the whole table at the first refusal, since framed would mean nothing after it.
        ASSERT_EQ(FormatCesRequest(ces, record.data(), c.card_type, framed, message), 1) << c.name;
        EXPECT_EQ(framed, c.expected) << c.name;
        EXPECT_EQ(message, "") << c.name;
    }
}

// The settings are left at their defaults: the amount alone decides the refusal. Blanks, letters
// and a lone point count as no amount, just like an empty field.
TEST(FormatCesRequest, RefusesARequestWithoutAmount) {
    for (const char* amount : {"", "        ", "abc", "."}) {
        CCesSettings ces;
        const auto record = MakeRequestRecord(Keyed("4111111111111111", "1227", amount));
        std::string framed = "untouched", message;
        EXPECT_EQ(FormatCesRequest(ces, record.data(), "VI", framed, message), 0) << amount;
        EXPECT_EQ(message, "Invalid Amount") << amount;
    }
}

// A sale's amount in cents, at least 100; a refund, a text that is not digits and one point,
// and an amount above the bound are no sale and are never given cents.
TEST(CesAmountCents, IsASaleInCentsAtLeast100OrWhyNot) {
    struct Case {
        const char* text;
        CesAmount kind;
        std::int64_t cents;
    };
    // The limit passed below is 999999 cents and is itself allowed: 9999.99 is a sale, 10000.00 is
    // not. Sales under 100 cents are raised to 100, but 1.01 stays 101. A text without a point is
    // invalid, so "2500" is read neither as cents nor as whole units. One leading minus makes a
    // refund, even with a blank after it; two, or a minus alone, are invalid.
    const Case cases[] = {
        {"    25.00", CesAmount::kSale, 2500},
        {"0.45", CesAmount::kSale, 100},
        {"0.99", CesAmount::kSale, 100},
        {"1.00", CesAmount::kSale, 100},
        {"1.01", CesAmount::kSale, 101},
        {"9999.99", CesAmount::kSale, 999999},
        // Texts not written with two decimals keep their value.
        {"12.5", CesAmount::kSale, 1250},
        {".5", CesAmount::kSale, 100},
        {"12.", CesAmount::kSale, 1200},
        // A refund is a refund whatever its digits.
        {"  -25.00", CesAmount::kRefund, 0},
        {"-12.50", CesAmount::kRefund, 0},
        {"- 12.50", CesAmount::kRefund, 0},
        {"10000.00", CesAmount::kOverLimit, 0},
        {"99999.99", CesAmount::kOverLimit, 0},
        {"12", CesAmount::kInvalid, 0},
        {"2500", CesAmount::kInvalid, 0},
        {"999999999", CesAmount::kInvalid, 0},
        {"3.456", CesAmount::kInvalid, 0},
        {"1.2.3", CesAmount::kInvalid, 0},
        {"12-.50", CesAmount::kInvalid, 0},
        {"--12.50", CesAmount::kInvalid, 0},
        {"+12.50", CesAmount::kInvalid, 0},
        {"", CesAmount::kInvalid, 0},
        {"   ", CesAmount::kInvalid, 0},
        {"1a.00", CesAmount::kInvalid, 0},
        {"-", CesAmount::kInvalid, 0},
        {".", CesAmount::kInvalid, 0},
    };
    for (const auto& c : cases) {
        std::int64_t cents = -1;
        EXPECT_EQ(CesAmountCents(c.text, 999999, cents), c.kind) << c.text;
        // The 0 in the table's refused rows is not compared: for these, cents must keep the -1 it
        // had before the call.
        EXPECT_EQ(cents, c.kind == CesAmount::kSale ? c.cents : -1) << c.text;
    }
    std::int64_t cents = -1;
    // The limit is the caller's and is inclusive: 5001 cents are over 5000, and 5000 cents pass.
    EXPECT_EQ(CesAmountCents("50.01", 5000, cents), CesAmount::kOverLimit);
    EXPECT_EQ(CesAmountCents("50.00", 5000, cents), CesAmount::kSale);
    EXPECT_EQ(cents, 5000);
}

// The request builder refuses what is no sale with the reason, and sends no sale for a refund.
TEST(FormatCesRequest, RefusesWhatIsNoSale) {
    const struct {
        const char* amount;
        const char* message;
    } cases[] = {
        {"  -25.00", "Refund Not Accepted"},
        {"     2500", "Invalid Amount"},
        {"999999999", "Invalid Amount"},
        {" 10000.00", "Amount Over Limit"},
    };
    for (const auto& c : cases) {
        CCesSettings ces;
        const auto record = MakeRequestRecord(Keyed("4111111111111111", "1227", c.amount));
        std::string framed = "untouched", message;
        EXPECT_EQ(FormatCesRequest(ces, record.data(), "VI", framed, message), 0) << c.amount;
        EXPECT_EQ(message, c.message) << c.amount;
        // A refusal must leave the caller's buffer alone, so that no part of a request can be
        // mistaken for a framed one.
        EXPECT_EQ(framed, "untouched") << c.amount;
    }
}

// The three characters skipped are STX and the two after it. ETX ends the text and belongs to
// neither field.
TEST(ParseCesAnswer, ReadsFieldsAAndBAfterTheFirstThreeCharacters) {
    struct Case {
        const char* name;
        std::string response;
        const char* a;
        const char* b;
    };
    // Runs of separators count as one, so an empty field cannot be told from a missing one. The
    // length of B depends on what closes it: "030799" before ETX is cut to "0307", but before a
    // separator it is kept whole.
    const Case cases[] = {
        {"approval and date",
         "\x02"
         "00AP123456\x1c"
         "0307\x03"s,
         "AP123456", "0307"},
        {"leading separators skipped",
         "\x02"
         "00\x1c\x1c"
         "DECLINED\x1c"
         "0307\x03"s,
         "DECLINED", "0307"},
        {"empty fields before B skipped",
         "\x02"
         "00AP1\x1c\x1c\x1c"
         "1231\x1c"
         "xx\x03"s,
         "AP1", "1231"},
        {"no B after the separator",
         "\x02"
         "00CALL CENTER\x1c\x03"s,
         "CALL CENTER", ""},
        {"B without a closing separator: its first 4",
         "\x02"
         "00AP1\x1c"
         "030799\x03"s,
         "AP1", "0307"},
        {"B closed by a separator: whole",
         "\x02"
         "00AP1\x1c"
         "030799\x1c\x03"s,
         "AP1", "030799"},
        {"no separator: no B",
         "\x02"
         "00DECLINED\x03"s,
         "DECLINED", ""},
        {"nothing after the skipped characters",
         "\x02"
         "00\x03"s,
         "", ""},
    };
    for (const auto& c : cases) {
        const CesAnswer a = ParseCesAnswer(c.response);
        EXPECT_EQ(a.field_a, c.a) << c.name;
        EXPECT_EQ(a.field_b, c.b) << c.name;
    }
}

// An approval needs "AP" in either case and then six digits at once: "ap1234567" is approved as
// 123456, while "AP12345" and "APPROVED" are stored as "ER" with "Approval Without Code". Any
// other text becomes the refusal message. The date is field B followed by the year, so without B
// only "25" and four blanks remain.
TEST(StoreCesAnswer, ApprovalsAndRefusals) {
    struct Case {
        const char* name;
        std::string response;
        int card_input;
        const char* card;
        std::string expected;  // bytes 22-96
    };
    auto answer = [](std::string code, std::string message, std::string approval, std::string date,
                     char input, std::string card) {
        // Only the message is brought to its width here; the other parts must be passed at full
        // length for the 75 bytes to line up. The three leading bytes are the same for approvals
        // and refusals, so it is the code, "AP" or "ER", that tells them apart.
        message.resize(30, ' ');
        return "\x02\x00\x0d"s + code + message + approval + date + "0905" + std::string(1, input) + card +
               "000" + std::string(18, ' ');
    };
    const Case cases[] = {
        {"AP and six digits",
         "\x02"
         "00AP123456\x1c"
         "0307\x03"s,
         0, "VI", answer("AP", "APPROVED", "123456", "030725", '\x02', "VI")},
        {"lower-case ap, longer approval cut to 6",
         "\x02"
         "00ap1234567\x1c"
         "1231\x03"s,
         1, "MC", answer("AP", "APPROVED", "123456", "123125", '\x01', "MC")},
        {"a refusal text",
         "\x02"
         "00DECLINED\x1c"
         "0307\x03"s,
         0, "DS", answer("ER", "DECLINED", "      ", "030725", '\x02', "DS")},
        {"refusal without B: the date is the year alone",
         "\x02"
         "00CALL\x03"s,
         0, "VI", answer("ER", "CALL", "      ", "25    ", '\x02', "VI")},
        // "AP" with no approval code after it, or only blanks, is a bad answer: no approval.
        {"AP without a code",
         "\x02"
         "E.AP\x03"s,
         0, "VI", answer("ER", "Approval Without Code", "      ", "25    ", '\x02', "VI")},
        {"AP and blanks",
         "\x02"
         "00AP      \x1c"
         "0307\x03"s,
         0, "VI", answer("ER", "Approval Without Code", "      ", "030725", '\x02', "VI")},
        // The code is six digits: whatever else follows "AP" is no code.
        {"AP and two digits",
         "\x02"
         "E.\x1c"
         "AP12\x1c"
         "0307\x03"s,
         0, "VI", answer("ER", "Approval Without Code", "      ", "030725", '\x02', "VI")},
        {"APPROVED spelt out",
         "\x02"
         "E.\x1c"
         "APPROVED\x1c"
         "0307\x03"s,
         0, "VI", answer("ER", "Approval Without Code", "      ", "030725", '\x02', "VI")},
        {"a blank among the digits",
         "\x02"
         "E.\x1c"
         "AP 23456\x1c"
         "0307\x03"s,
         0, "VI", answer("ER", "Approval Without Code", "      ", "030725", '\x02', "VI")},
        {"five digits",
         "\x02"
         "E.\x1c"
         "AP12345\x1c"
         "0307\x03"s,
         0, "VI", answer("ER", "Approval Without Code", "      ", "030725", '\x02', "VI")},
        {"a letter among the six",
         "\x02"
         "E.\x1c"
         "AP12345A\x1c"
         "0307\x03"s,
         0, "VI", answer("ER", "Approval Without Code", "      ", "030725", '\x02', "VI")},
        {"six digits after a leading FS",
         "\x02"
         "E.\x1c"
         "AP023456\x1c"
         "0307\x03"s,
         0, "VI", answer("AP", "APPROVED", "023456", "030725", '\x02', "VI")},
        {"a refusal longer than 30",
         "\x02"
         "00A REFUSAL TEXT OF MORE THAN THIRTY CHARS\x1c"
         "0307\x03"s,
         0, "", answer("ER", "A REFUSAL TEXT OF MORE THAN TH", "      ", "030725", '\x02', "  ")},
    };
    // Has to live through the whole loop: the expected "25" and "0905" come from the time that
    // local_now gives while it is pinned.
    testsupport::PinnedClock clock(2025, 3, 7, 9, 5, 0);
    for (const auto& c : cases) {
        TestRequest t;
        t.card_input = c.card_input;
        t.account = "4111111111111111";
        t.track = "4111111111111111=2712101";
        const auto request = MakeRequestRecord(t);
        // A separate copy takes the answer, so the request keeps its original bytes for the
        // comparison below.
        auto record = request;
        StoreCesAnswer(request.data(), record.data(), c.response, c.card, platform::local_now());
        // Bytes 22 to 96 are the answer, and the next check starts right behind them at 97: from
        // there through 257 the record must still equal the request.
        EXPECT_EQ(Bytes(record.data() + 22, 75), c.expected) << c.name;
        EXPECT_EQ(Bytes(record.data() + 97, 161), Bytes(request.data() + 97, 161)) << c.name;
    }
}

}  // namespace
}  // namespace pos::cr
