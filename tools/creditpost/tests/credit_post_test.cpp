// The request the stand-in posts, byte for byte against the terminal credit record's table
// (offsets written out here), and the answer it prints.
#include "tools/creditpost/credit_post.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::creditpost {
namespace {

std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// Built by count because a std::string made from the literal "\0" would stop at the NUL and be
// empty.
const std::string kNul(1, '\0');

// The record as the file server holds it: key, leftovers of an earlier request, record number 7.
cr::RecordImage as_read() {
    // Filling everything after the key with 'x' makes any byte that request_image fails to blank
    // or set show up in the comparison.
    cr::RecordImage r{};
    const std::string key = "21004" + blanks(17);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = i < key.size() ? key[i] : 'x';
    // Record number 7, low byte first, in the last two of the 258 bytes.
    r[256] = 7;
    r[257] = 0;
    return r;
}

// Made with an explicit length, so NULs inside the record are compared too.
std::string bytes(const cr::RecordImage& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size());
}

// A valid request for the tests to start from. The track is left empty, so a swiped one exercises
// the track made from card and expiry; only a keyed one gets address text.
CardRequest visa(bool swiped) {
    CardRequest r;
    r.terminal = 4;
    r.swiped = swiped;
    r.card = "4111111111111111";
    r.expiry = "1226";
    r.amount = "25.00";
    r.order = "123";
    if (!swiped) r.address = "12345";
    return r;
}

TEST(CreditPostRequest, AKeyedCardIsLaidOutAsTheTerminalWritesIt) {
    // Literals holding a NUL are given their length, as otherwise they would end at it. The
    // comments give each field's offset, and the widths between them add up: the account at 30
    // takes 16 digits, a NUL and 3 blanks, which reaches 50.
    const std::string expected = "21004" + blanks(17)                     // 0-21 key
                                 + std::string("\x01\x00", 2)             // 22 status 1
                                 + "\x03"                                 // 24 type 3
                                 + std::string("\x00\x00", 2)             // 25 card input 0: keyed
                                 + "10 "                                  // 27 transaction code
                                 + "4111111111111111" + kNul + blanks(3)  // 30 account, NUL-terminated
                                 + kNul                                   // 50
                                 + "1226" + kNul                          // 51 expiry
                                 + "12345" + kNul + blanks(35)            // 56 address text
                                 + "   25.00" + blanks(1)                 // 97 amount
                                 + blanks(9)                              // 106 authorization code
                                 + "123" + blanks(4)                      // 115 order number
                                 + blanks(134)                            // 122-255
                                 + std::string("\x07\x00", 2);            // 256 record number as read
    // Checks the expectation itself first, so a miscounted blank run is reported as a wrong size
    // and not as a wrong layout.
    ASSERT_EQ(expected.size(), 258u);
    EXPECT_EQ(bytes(request_image(as_read(), visa(false))), expected);
}

TEST(CreditPostRequest, ASwipedCardSendsItsTrackAndNoAccount) {
    // The expiry "1226" appears as "2612". The text is 34 characters, so with its NUL and 6 blanks
    // it fills the 41-byte field.
    const std::string track = "4111111111111111=26121010000000000";  // number, '=', YYMM, the rest
    // The 20 blanks at 30 prove that a swiped card's number is not also written to the account
    // field.
    const std::string expected = "21004" + blanks(17) + std::string("\x01\x00", 2) + "\x03" +
                                 std::string("\x01\x00", 2)                  // 25 card input 1: swiped
                                 + "10 " + blanks(20)                        // 30 no account
                                 + kNul + "1226" + kNul                      // 50, 51 expiry
                                 + track + kNul + blanks(40 - track.size())  // 56 track 2
                                 + "   25.00" + blanks(1) + blanks(9) + "123" + blanks(4) + blanks(134) +
                                 std::string("\x07\x00", 2);
    ASSERT_EQ(expected.size(), 258u);
    EXPECT_EQ(bytes(request_image(as_read(), visa(true))), expected);
}

TEST(CreditPostRequest, WrongOptionsAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*change)(CardRequest&);
    };
    // Each case breaks one rule, mostly just past its limit: terminals 3 and 33 around 4 to 32, 11
    // card digits against 12, six whole digits in the amount against five. "1e3" matters because
    // strtod alone would read it as 1000.
    const Case cases[] = {
        {"terminal 3", [](CardRequest& r) { r.terminal = 3; }},
        {"terminal 33", [](CardRequest& r) { r.terminal = 33; }},
        {"short card", [](CardRequest& r) { r.card = "41111111111"; }},
        {"card with a letter", [](CardRequest& r) { r.card = "411111111111111A"; }},
        {"month 13", [](CardRequest& r) { r.expiry = "1326"; }},
        {"amount 0", [](CardRequest& r) { r.amount = "0.00"; }},
        {"amount text", [](CardRequest& r) { r.amount = "25,00"; }},
        {"amount with two points", [](CardRequest& r) { r.amount = "25.0.0"; }},
        {"amount with three decimals", [](CardRequest& r) { r.amount = "25.005"; }},
        {"amount as an exponent", [](CardRequest& r) { r.amount = "1e3"; }},
        {"amount with letters", [](CardRequest& r) { r.amount = "abc"; }},
        {"amount of 100000", [](CardRequest& r) { r.amount = "100000"; }},
        {"order of 8 digits", [](CardRequest& r) { r.order = "12345678"; }},
        {"track without '='", [](CardRequest& r) { r.track = "4111111111111111"; }},
    };
    // The unchanged request must pass, or the refusals below could have a cause other than the
    // changed field.
    EXPECT_EQ(check_request(visa(false)), "");
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one change from carrying over into the next.
        CardRequest r = visa(false);
        c.change(r);
        EXPECT_NE(check_request(r), "") << c.what;
    }
}

TEST(CreditPostAnswer, TheAnswerFieldsArePrintedWithTheCardByItsLastFourDigits) {
    cr::RecordImage r = request_image(as_read(), visa(false));
    // A record that still holds the posted request, status 1 and type 3, must not count as
    // answered.
    EXPECT_FALSE(is_answered(r));
    // The answer's 57 bytes, 22 to 78: status 2, type 13, code, 30-character message, approval,
    // date, time, input type, card type and three zeros. "\x0D" and "AP" are separate literals
    // because a hex escape would take the 'A' as another digit.
    const std::string answer = std::string("\x02\x00", 2) + "\x0D" + "AP" + "APPROVED" + blanks(22) +
                               "123456" + "121525" + "1432" + "\x02" + "VI" + "000";
    // Laid over the request as a real answer would be, leaving the key before it and the rest of
    // the request after it.
    std::copy(answer.begin(), answer.end(), r.begin() + 22);
    ASSERT_TRUE(is_answered(r));
    // The message keeps its 22 trailing blanks, as fields are printed at full width, and the input
    // type byte prints as the number 2. The closing "000" has no line of its own.
    const std::vector<std::string> expected = {
        "card ************1111", "code AP",     "message APPROVED                      ",
        "approval 123456",       "date 121525", "time 1432",
        "input type 2",          "card type VI"};
    EXPECT_EQ(answer_lines(r, "4111111111111111"), expected);
}

}  // namespace
}  // namespace pos::creditpost
