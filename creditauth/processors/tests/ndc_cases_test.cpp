// The tables of hand-worked cases in ndc_cases.h, run through the NDC link itself: its request
// builder with the real queues and card-type lookup, its answer store, and the MICR reading.
#include "creditauth/processors/tests/ndc_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "creditauth/exchange/auth_queues.h"
#include "common/hostline/tests/scripted_line.h"
#include "creditauth/exchange/tests/test_request.h"
#include "creditauth/processors/ndc_authorization.h"
#include "creditauth/processors/ndc_message.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/testsupport/pinned_clock.h"
#include "common/frames/card_type_table.h"

namespace pos::cr {
namespace {

using testing::Bytes;
using testing::TestRequest;

// A record as the case writes it: the track text at 56 whatever the card input (keyed, it is the
// address text), and the amount field exactly as given.
std::array<std::uint8_t, 263> NdcReplyOf(int terminal, int card_input, const char* account,
                                         const char* expiry, const char* track, const char* amount) {
    // The 263 bytes are a 5-byte head and the 258-byte record, so record offsets are counted from
    // reply.data() + 5. The account and expiry stay as MakeReply lays them; the track and amount
    // are overwritten afterwards, because the cases fix their exact bytes.
    TestRequest t;
    t.terminal = terminal;
    t.card_input = card_input;
    t.account = account;
    t.expiry = expiry;
    t.track = track;
    auto reply = testing::MakeReply(t);
    std::uint8_t* record = reply.data() + 5;
    // Clearing the whole field removes anything MakeReply laid there and leaves NULs after a
    // shorter text. The field is 41 bytes, 56 to 96, so a longer track would run into the amount
    // at 97.
    std::memset(record + 56, 0, 41);
    std::memcpy(record + 56, track, std::strlen(track));
    std::memset(record + 97, 0, 9);
    std::memcpy(record + 97, amount, std::strlen(amount));
    return reply;
}

void ApplyNdcSettings(const oracle::NdcSettings& s, CCreditAuthConfig& config) {
    config.ndc.bank_id = s.bank_id;
    config.ndc.merchant_nbr = s.merchant_nbr;
    config.ndc.terminal_type = s.terminal_type;
    config.ndc.industry_code = s.industry_code;
    config.ndc.allow_duplicates = s.allow_duplicates;
    config.ndc.check_merchant_nbr = s.check_merchant_nbr;
    config.ndc.check_bank_id = s.check_bank_id;
    config.ndc.check_terminal_type = s.check_terminal_type;
    config.ndc.check_service = s.check_service;
    config.check_verification_accepted = s.check_verification_accepted;
}

TEST(NdcCases, Requests) {
    for (const auto& c : oracle::kNdcRequestCases) {
        SCOPED_TRACE(c.name);
        int month = 0, day = 0, year = 0;
        ASSERT_EQ(std::sscanf(c.today_mmddyy, "%2d%2d%2d", &month, &day, &year), 3);
        // The year is read as two digits, so "030725" gives 7 March 2025. The clock, queues,
        // config and line are built anew for each case, so no case sees what another left.
        testsupport::PinnedClock clock(2000 + year, month, day, 10, 0, 0);
        frames::CValidateCreditCard table{frames::CardTableMode::kCreditProgram};
        AuthQueues queues{table};
        CCreditAuthConfig config;
        ApplyNdcSettings(c.settings, config);
        testing::ScriptedLine line;
        CNdcGlobalPaymentsAuthorization link{LinkContext{queues, config, line}};

        // The request in hand is queued, and as many more of its kind as the case says wait.
        for (int i = 0; i < c.same_kind_waiting; ++i) {
            // Terminals count up from 4 and all else is equal, so the queued requests are of one
            // kind. A case needs at least one waiting, or there is no request to take in hand
            // below.
            const auto reply = NdcReplyOf(4 + i, c.card_input, c.account, c.expiry, c.track, c.amount);
            queues.AddAuthRequest(nullptr, reply.data());
        }
        CAuthRequest* request = queues.GetNextAuthRequest();
        ASSERT_NE(request, nullptr);
        std::string card_type;
        // Checked apart from the message, so a wrong lookup is reported as such and not only as a
        // difference in the framed bytes.
        queues.GetCardType(request->record(), card_type);
        EXPECT_EQ(card_type, c.card_type) << "the case's lookup";

        std::string framed, message;
        const int ok = link.FormatAuthRequestMsg(request->record(), framed, message);
        // An empty expected_framed marks a case the formatter must refuse: it returns 0, gives its
        // reason in message and leaves keep_line at 0.
        if (c.expected_framed.empty()) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(message, c.expected_error);
            EXPECT_EQ(link.keep_line(), 0);
        } else {
            EXPECT_EQ(ok, 1);
            EXPECT_EQ(framed, c.expected_framed);
            // The count includes the request in hand, so 1 gives keep_line 0 and 2 gives 1.
            EXPECT_EQ(link.keep_line(), c.same_kind_waiting > 1 ? 1 : 0);
        }
    }
}

// "YYYY-MM-DD HH:MM"
std::tm NdcCaseTime(const char* text) {
    // The fields not read here, such as seconds and weekday, stay zero. EXPECT is used because
    // ASSERT cannot be used in a function that returns a value.
    std::tm t{};
    int year = 0, month = 0;
    EXPECT_EQ(std::sscanf(text, "%d-%d-%d %d:%d", &year, &month, &t.tm_mday, &t.tm_hour, &t.tm_min), 5)
        << text;
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    return t;
}

void RunNdcAnswerCases(const std::vector<oracle::NdcAnswerCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The check flag is tested first, so a check case gets the MICR line whatever its
        // card_input.
        const char* track = c.check             ? "C0T123456789T0012345678T1001"
                            : c.card_input == 1 ? "4111111111111111=27121011234567890"
                                                : "12345";
        const auto reply = NdcReplyOf(4, c.card_input, "4111111111111111", "1227", track, "    25.00");
        // The expected bytes were worked out for this request type, so another type at record byte
        // 24 stops the run before any comparison.
        ASSERT_EQ(reply[5 + 24], oracle::kNdcAnswerRequestType);
        const std::uint8_t* request = reply.data() + 5;
        std::array<std::uint8_t, 258> answer;
        // The answer starts as a copy of the request, so any byte StoreNdcAnswer fails to
        // overwrite shows up as request data in the comparison.
        std::memcpy(answer.data(), request, answer.size());
        StoreNdcAnswer(request, answer.data(), c.response, c.card_type, NdcCaseTime(c.now));
        // The two ranges meet at 97 and run to the record's end (22 + 75 = 97, 97 + 161 = 258);
        // bytes 0 to 21 are not compared.
        EXPECT_EQ(Bytes(answer.data() + 22, 75), c.expected_22_to_96);
        EXPECT_EQ(Bytes(answer.data() + 97, 161), Bytes(request + 97, 161)) << "97-257 as written";
    }
}

TEST(NdcCases, Answers) {
    RunNdcAnswerCases(oracle::kNdcAnswerCases);
}
TEST(NdcCases, AnswersOnAReadingOfTheShortResultField) {
    RunNdcAnswerCases(oracle::kNdcAnswerAssumedCases);
}

TEST(NdcCases, MicrLines) {
    for (const auto& c : oracle::kMicrCases) {
        SCOPED_TRACE(c.micr);
        // An output that GetMicrValues leaves untouched keeps its letter and cannot pass for an
        // expected empty value.
        std::string transit = "x", account = "y", check_number = "z";
        CNdcGlobalPaymentsAuthorization::GetMicrValues(c.micr, transit, account, check_number);
        EXPECT_EQ(transit, c.transit);
        EXPECT_EQ(account, c.account);
        EXPECT_EQ(check_number, c.check_number);
    }
}

}  // namespace
}  // namespace pos::cr
