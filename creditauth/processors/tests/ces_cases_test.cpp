// The tables of hand-worked cases in ces_cases.h, run against the request builder, the answer
// store, the error answer, the journal and the check byte.
#include "creditauth/processors/tests/ces_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "creditauth/exchange/answer_fields.h"
#include "creditauth/exchange/exchange_journal.h"
#include "common/hostline/lrc.h"
#include "creditauth/exchange/tests/test_request.h"
#include "creditauth/processors/ces_message.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/testsupport/pinned_clock.h"

namespace pos::cr {
namespace {

using testing::Bytes;
using testing::MakeRequestRecord;
using testing::TestRequest;

// "YYYY-MM-DD HH:MM"
struct CaseTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    // A text that does not parse to five numbers fails the test but does not stop it. Fields that
    // sscanf did not reach keep their 0.
    explicit CaseTime(const char* text) {
        EXPECT_EQ(std::sscanf(text, "%d-%d-%d %d:%d", &year, &month, &day, &hour, &minute), 5) << text;
    }
    std::tm tm() const {
        std::tm t{};
        // std::tm counts years from 1900 and months from 0, so "2024-03-05 10:15" gives tm_year
        // 124 and tm_mon 2. Seconds and the remaining members stay 0.
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        return t;
    }
};

// The track argument has two uses: with card_input 1 it fills the track and cvv is ignored,
// otherwise it goes into the address and cvv is used as well.
std::array<std::uint8_t, 258> RecordOf(int card_input, int type, const char* account = "",
                                       const char* expiry = "", const char* track = "", const char* cvv = "",
                                       const char* amount = nullptr) {
    TestRequest t;
    t.card_input = card_input;
    t.type = type;
    t.account = account;
    t.expiry = expiry;
    if (card_input == 1) {
        t.track = track;
    } else {
        t.address = track;
        t.cvv = cvv;
    }
    auto record = MakeRequestRecord(t);
    if (amount) {
        // The amount field exactly as the case writes it.
        std::memset(record.data() + 97, 0, 9);
        // The copy leaves out the terminator and relies on the zeros just written: "12.50" fills
        // bytes 97 to 101 and leaves 102 to 105 zero. An amount may have at most 9 characters, or
        // it would run into the bytes after the field.
        std::memcpy(record.data() + 97, amount, std::strlen(amount));
    }
    return record;
}

TEST(CesCases, Requests) {
    for (const auto& c : oracle::kCesRequestCases) {
        SCOPED_TRACE(c.name);
        CCesSettings ces;
        ces.merchant_nbr = c.merchant_nbr;
        ces.terminal_nbr = c.terminal_nbr;
        ces.multi_trans = c.multi_trans;
        const auto record = RecordOf(c.card_input, 3, c.account, c.expiry, c.track, c.cvv_text, c.amount);
        std::string framed, message;
        const int ok = FormatCesRequest(ces, record.data(), c.card_type, framed, message);
        // An empty expected_framed marks a case the builder must refuse, so the error text is
        // compared instead of the frame.
        if (c.expected_framed.empty()) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(message, c.expected_error);
        } else {
            EXPECT_EQ(ok, 1);
            EXPECT_EQ(framed, c.expected_framed);
        }
    }
}

void RunAnswerCases(const std::vector<oracle::CesAnswerCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CaseTime now(c.now);
        const auto request = RecordOf(c.card_input, oracle::kCesAnswerRequestType, "4111111111111111", "1227",
                                      c.card_input == 1 ? "4111111111111111=2712101123456789" : "12345");
        // Starting from a copy of the request means that any byte StoreCesAnswer leaves alone
        // still holds the request's value.
        auto answer = request;
        StoreCesAnswer(request.data(), answer.data(), c.response, c.card_type, now.tm());
        EXPECT_EQ(Bytes(answer.data() + 22, 75), c.expected_22_to_96);
        // Together with the 75 bytes from 22, these 161 bytes reach the end of the 258-byte
        // record, and they must come through unchanged.
        EXPECT_EQ(Bytes(answer.data() + 97, 161), Bytes(request.data() + 97, 161));
    }
}

TEST(CesCases, Answers) {
    RunAnswerCases(oracle::kCesAnswerCases);
}
TEST(CesCases, AnswersOnAReadingOfTheUnclosedField) {
    RunAnswerCases(oracle::kCesAnswerAssumedCases);
}

TEST(CesCases, ErrorAnswers) {
    for (const auto& c : oracle::kErrorAnswerCases) {
        SCOPED_TRACE(c.name);
        const CaseTime now(c.now);
        // StoreErrorAnswer takes no time argument, unlike StoreCesAnswer, so the case's time is
        // pinned before the call.
        testsupport::PinnedClock clock(now.year, now.month, now.day, now.hour, now.minute, 0);
        const auto request = RecordOf(c.card_input, c.request_type, "5500000000000004", "0628",
                                      c.card_input == 1 ? "5500000000000004=2806101000" : "");
        auto answer = request;
        StoreErrorAnswer(request.data(), answer.data(), c.message, c.card_type);
        EXPECT_EQ(Bytes(answer.data() + 22, 75), c.expected_22_to_96);
    }
}

TEST(CesCases, Journal) {
    for (const auto& c : oracle::kJournalCases) {
        SCOPED_TRACE(c.name);
        const auto records = MakeJournalRecords(c.text, c.direction, CaseTime(c.now).tm());
        // This has to be an ASSERT because the loop below indexes expected_records by the size of
        // records. A mismatch also ends the test for the cases still to come.
        ASSERT_EQ(records.size(), c.expected_records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            // The whole record is compared as raw bytes, with its length taken from sizeof, so
            // zero bytes inside it count too.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&records[i]), sizeof records[i]),
                      c.expected_records[i])
                << "record " << i;
        }
    }
}

TEST(CesCases, CheckBytes) {
    for (const auto& c : oracle::kLrcCases) {
        EXPECT_EQ(ComputeLrc(c.text), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace pos::cr
