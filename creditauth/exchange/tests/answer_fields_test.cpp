/*
 * Checks the bytes that StoreAnswer and StoreErrorAnswer write into a terminal's record, and the
 * date and time texts they carry. Each test builds a request record, answers it in a copy or in
 * place, and compares bytes 22 to 96 with a string assembled by Answer. Some tests also compare
 * the bytes around that range with the request.
 */
#include "creditauth/exchange/answer_fields.h"

#include <gtest/gtest.h>

#include "creditauth/exchange/tests/test_request.h"
#include "platform/testsupport/pinned_clock.h"

namespace pos::cr {
namespace {

using namespace std::string_literals;
using testing::Bytes;
using testing::MakeRequestRecord;
using testing::TestRequest;

// Leaves the input word and the type at TestRequest's defaults; the tests expect input byte 2 and
// type byte 0x0d in its answer.
TestRequest KeyedVisa() {
    TestRequest t;
    t.account = "4111111111111111";
    t.expiry = "1227";
    t.address = "12345";
    t.cvv = "123";
    return t;
}

// Type 4 comes back as 0x0e in the expected answers, and the swiped card as input byte 1.
TestRequest SwipedVisa() {
    TestRequest t;
    t.card_input = 1;
    t.type = 4;
    t.track = "4111111111111111=27121010000000000999";
    return t;
}

// Bytes 22 to 96 of an answered record, from the answer layout: status word, type, code,
// message (30), approval (6), date, time, input type byte, card type, "000", then the blanked
// rest of the track field (79-96).
std::string Answer(std::string status_type, std::string code, std::string message, std::string approval,
                   std::string date, std::string time, char input, std::string card) {
    // Only the message is padded here. The other texts must arrive at full width for the total to
    // be 75 bytes, which is why the padding test passes "E " and "0307  ".
    message.resize(30, ' ');
    return status_type + code + message + approval + date + time + std::string(1, input) + card + "000" +
           std::string(18, ' ');
}

TEST(StoreAnswer, WritesEveryAnswerByteAndKeepsTheRest) {
    const auto request = MakeRequestRecord(KeyedVisa());
    auto answer = request;
    StoreAnswer(request.data(), answer.data(),
                {.code = "AP",
                 .message = "APPROVED",
                 .approval = "123456",
                 .date = "030725",
                 .time = "0905",
                 .card_type = "VI"});
    // The s suffix keeps the zero inside the status word; as a plain C string the text would end
    // after its first byte.
    EXPECT_EQ(Bytes(answer.data() + 22, 75),
              Answer("\x02\x00\x0d"s, "AP", "APPROVED", "123456", "030725", "0905", '\x02', "VI"));
    // With the 75 bytes above, these 22 and the 161 from byte 97 on cover all 258 bytes of the
    // record.
    EXPECT_EQ(Bytes(answer.data(), 22), Bytes(request.data(), 22));
    EXPECT_EQ(Bytes(answer.data() + 97, 161), Bytes(request.data() + 97, 161));
}

TEST(StoreAnswer, PadsShortFieldsWithBlanksAndCutsLongOnes) {
    const auto request = MakeRequestRecord(SwipedVisa());
    auto answer = request;
    // The same bytes as request and answer: what the answer overlays is read first.
    StoreAnswer(answer.data(), answer.data(),
                {.code = "E",
                 .message = "A refusal text longer than thirty characters",
                 .approval = "1234567",
                 .date = "0307",
                 .time = "9",
                 .card_type = ""});
    // The answer's code lands on byte 25, where the request has its card input, so input byte 1
    // shows that the word was read before being overwritten. The message is cut at 30 characters
    // and the approval at 6.
    EXPECT_EQ(Bytes(answer.data() + 22, 75), Answer("\x02\x00\x0e"s, "E ", "A refusal text longer than thi",
                                                    "123456", "0307  ", "9   ", '\x01', "  "));
}

TEST(StoreErrorAnswer, IsErWithTheMessageZerosAndNow) {
    // StoreErrorAnswer is given no time, so the clock must be pinned before the calls; the
    // expected "030725" and "0905" come from it, with the seconds dropped.
    testsupport::PinnedClock clock(2025, 3, 7, 9, 5, 30);
    struct Case {
        const char* name;
        TestRequest request;
        const char* message;
        const char* card;
        std::string expected;
    };
    TestRequest odd_input = KeyedVisa();
    // A test for any nonzero word would take this for a swipe; the expected input byte 2 holds
    // only if 256 is not treated as 1.
    odd_input.card_input = 0x0100;  // neither 0 nor 1: keyed
    const Case cases[] = {
        {"keyed", KeyedVisa(), "Card Expired", "VI",
         Answer("\x02\x00\x0d"s, "ER", "Card Expired", "000000", "030725", "0905", '\x02', "VI")},
        {"swiped, long text, no card type", SwipedVisa(), "Could Not Create COM6 Er: 2 and more", "",
         Answer("\x02\x00\x0e"s, "ER", "Could Not Create COM6 Er: 2 an", "000000", "030725", "0905", '\x01',
                "  ")},
        {"card input word 256 is keyed", odd_input, "C1 Card Not Accepted", "C1",
         Answer("\x02\x00\x0d"s, "ER", "C1 Card Not Accepted", "000000", "030725", "0905", '\x02', "C1")},
    };
    for (const auto& c : cases) {
        const auto request = MakeRequestRecord(c.request);
        auto answer = request;
        StoreErrorAnswer(request.data(), answer.data(), c.message, c.card);
        EXPECT_EQ(Bytes(answer.data() + 22, 75), c.expected) << c.name;
        EXPECT_EQ(Bytes(answer.data() + 97, 161), Bytes(request.data() + 97, 161)) << c.name;
    }
}

// tm_year counts from 1900 and tm_mon from 0, so 100 and 0 must give "00" and "01". The first set
// of values checks the leading zeros, the second the upper ends of month, day, hour and minute.
TEST(AnswerDate, IsMmddyyAndHhmm) {
    std::tm t{};
    t.tm_year = 100;  // 2000
    t.tm_mon = 0;
    t.tm_mday = 9;
    t.tm_hour = 0;
    t.tm_min = 7;
    EXPECT_EQ(AnswerDate(t), "010900");
    EXPECT_EQ(AnswerTime(t), "0007");
    t.tm_year = 125;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    EXPECT_EQ(AnswerDate(t), "123125");
    EXPECT_EQ(AnswerTime(t), "2359");
}

}  // namespace
}  // namespace pos::cr
