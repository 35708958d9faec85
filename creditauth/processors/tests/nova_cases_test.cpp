// The tables of hand-worked cases in nova_cases.h, run against the request builder and the answer
// store of the NOVA link.
#include "creditauth/processors/tests/nova_cases.h"

#include <gtest/gtest.h>

#include <cstring>

#include "creditauth/exchange/tests/test_request.h"
#include "creditauth/processors/nova_message.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr::nova_cases_test {

using testing::Bytes;

// Builds one case's request record in two steps: TestRequest sets up the record and its card
// fields, then the raw amount, order number and further data are laid over it. `track` has two
// uses: with card_input 1 it is the track text, otherwise it is the address text.
std::array<std::uint8_t, 258> NovaRecord(int card_input, int type, const char* account, const char* expiry,
                                         const char* track, const char* amount, const char* order = "",
                                         const char* further = "") {
    testing::TestRequest t;
    t.card_input = card_input;
    t.type = type;
    t.account = account;
    t.expiry = expiry;
    if (card_input == 1) {
        t.track = track;
    } else {
        t.address = track;
    }
    auto record = testing::MakeRequestRecord(t);
    // The amount, order number and further data fields exactly as the case writes them.
    std::memset(record.data() + 97, 0, 9);
    // Only strlen bytes are copied over the zeroed field, so shorter text ends in NULs. The case
    // text must fit its field: nine bytes at 97, seven at 115, four at 122. "    25.00" fills all
    // nine and leaves no NUL.
    std::memcpy(record.data() + 97, amount, std::strlen(amount));
    std::memset(record.data() + 115, 0, 7);
    std::memcpy(record.data() + 115, order, std::strlen(order));
    std::memset(record.data() + 122, 0, 4);
    std::memcpy(record.data() + 122, further, std::strlen(further));
    return record;
}

TEST(NovaCases, Requests) {
    for (const auto& c : oracle::kNovaRequestCases) {
        SCOPED_TRACE(c.name);
        CNovaSettings nova;
        nova.bank_id = c.settings.bank_id;
        nova.terminal_nbr = c.settings.terminal_nbr;
        nova.vendor_id = c.settings.vendor_id;
        nova.market_segment = c.settings.market_segment;
        const auto record = NovaRecord(c.card_input, 3, c.account, c.expiry, c.track, c.amount,
                                       c.order_number, c.further_data);
        // A `waiting` of 1 counts as no other request, so more_waiting becomes true from 2 upward.
        const NovaCall call{
            .more_waiting = c.waiting > 1, .first_number = c.dialled_first_number, .card_type = c.card_type};
        std::string framed, message;
        const int ok = FormatNovaRequest(nova, record.data(), call, framed, message);
        // An empty expected_framed marks a case the builder must refuse, with its error text.
        if (c.expected_framed.empty()) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(message, c.expected_error);
        } else {
            EXPECT_EQ(ok, 1);
            EXPECT_EQ(framed, c.expected_framed);
        }
    }
}

TEST(NovaCases, Answers) {
    for (const auto& c : oracle::kNovaAnswerCases) {
        SCOPED_TRACE(c.name);
        const auto request =
            NovaRecord(c.card_input, oracle::kNovaAnswerRequestType, "4111111111111111", "1227",
                       c.card_input == 1 ? "4111111111111111=27121011234567890" : "", "    25.00");
        // Starting from a copy of the request makes untouched bytes comparable: 22 to 96 must
        // match the case, while 97 to 257, the record's end, must still equal the request.
        auto answer = request;
        StoreNovaAnswer(request.data(), answer.data(), c.response, c.card_type);
        EXPECT_EQ(Bytes(answer.data() + 22, 75), c.expected_22_to_96);
        EXPECT_EQ(Bytes(answer.data() + 97, 161), Bytes(request.data() + 97, 161));
    }
}

}  // namespace pos::cr::nova_cases_test
