// The tables of hand-worked cases in amx_cases.h, run against the request builder and the answer
// store of the American Express link.
#include "creditauth/processors/tests/amx_cases.h"

#include <gtest/gtest.h>

#include <cstring>

#include "creditauth/exchange/tests/test_request.h"
#include "creditauth/processors/amx_message.h"
#include "creditauth/processors/tests/common_exchange_case_time.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr::amx_cases_test {

using testing::Bytes;

// Builds a request record from a case's fields, then lays the amount over the nine bytes at 97, so
// that odd texts such as "     2500" reach the code under test unchanged.
std::array<std::uint8_t, 258> AmxRecord(int card_input, int type, const char* account, const char* expiry,
                                        const char* track, const char* amount) {
    testing::TestRequest t;
    t.card_input = card_input;
    t.type = type;
    t.account = account;
    t.expiry = expiry;
    t.track = track;
    auto record = testing::MakeRequestRecord(t);
    // The amount field exactly as the case writes it.
    std::memset(record.data() + 97, 0, 9);
    // No NUL is copied, so an empty amount leaves nine zero bytes. A text longer than nine would
    // spill into the bytes after the field.
    std::memcpy(record.data() + 97, amount, std::strlen(amount));
    return record;
}

TEST(AmxCases, Requests) {
    for (const auto& c : oracle::kAmxRequestCases) {
        SCOPED_TRACE(c.name);
        CAmxSettings amx;
        amx.merchant_nbr = c.merchant_nbr;
        const auto record = AmxRecord(c.card_input, 3, c.account, c.expiry, c.track, c.amount);
        std::string framed, message;
        const int ok = FormatAmxRequest(amx, record.data(), framed, message);
        // An empty expected frame marks a refusal: the result and the message are checked, but not
        // what `framed` holds.
        if (c.expected_framed.empty()) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(message, c.expected_error);
        } else {
            EXPECT_EQ(ok, 1);
            EXPECT_EQ(framed, c.expected_framed);
        }
    }
}

TEST(AmxCases, Answers) {
    for (const auto& c : oracle::kAmxAnswerCases) {
        SCOPED_TRACE(c.name);
        const auto request = AmxRecord(c.card_input, oracle::kAmxAnswerRequestType, "371449635398431", "1227",
                                       c.card_input == 1 ? "371449635398431=2712101123456" : "", "    25.00");
        // Starts as a copy of the request, so that bytes the store leaves alone can be compared
        // with it.
        auto answer = request;
        StoreAmxAnswer(request.data(), answer.data(), c.response, c.card_type, testing::OracleTime(c.now));
        // 22 + 75 = 97 and 97 + 161 = 258, so the two comparisons cover the record from byte 22 to
        // its end without a gap.
        EXPECT_EQ(Bytes(answer.data() + 22, 75), c.expected_22_to_96);
        EXPECT_EQ(Bytes(answer.data() + 97, 161), Bytes(request.data() + 97, 161));
    }
}

}  // namespace pos::cr::amx_cases_test
