// The tables of hand-worked cases in paymentech_cases.h, run through the four Paymentech links:
// their request builders with the real queues and transaction counter, and their answer store.
#include "creditauth/processors/tests/paymentech_cases.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "creditauth/exchange/auth_queues.h"
#include "common/hostline/tests/scripted_line.h"
#include "creditauth/exchange/tests/test_request.h"
#include "creditauth/processors/tests/common_exchange_case_time.h"
#include "creditauth/processors/tests/pmt_test_links.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/testsupport/pinned_clock.h"
#include "common/frames/card_type_table.h"

namespace pos::cr {
namespace {

using testing::Bytes;
using testing::OpenLink;

// Copies the characters without their NUL, so a text ends only where the record already holds a
// zero. The record must be zeroed beforehand, and nothing here checks that the text fits.
void Lay(std::uint8_t* record, std::size_t offset, const char* text) {
    std::memcpy(record + offset, text, std::strlen(text));
}

// The reply of the record as the case writes it: every byte not named is zero, so each text ends
// at a NUL unless the next one follows it directly.
std::array<std::uint8_t, 263> PmtCaseReply(const oracle::PaymentechRequestCase& c, int terminal) {
    // Five bytes stand before the 258-byte record, which makes 263. All record offsets below count
    // from `r`, not from the start of the reply.
    std::array<std::uint8_t, 263> reply{};
    std::uint8_t* r = reply.data() + 5;
    char key[8];
    // Terminal 4 gives the key "21004", laid over the first five of the 22 blanks.
    std::snprintf(key, sizeof key, "21%03d", terminal);
    std::memset(r, ' ', 22);
    std::memcpy(r, key, 5);
    r[22] = 1;
    r[24] = 3;
    // The input type is split low byte first: 0x0102 would be stored as 02 at 25 and 01 at 26.
    r[25] = static_cast<std::uint8_t>(c.card_input & 0xFF);
    r[26] = static_cast<std::uint8_t>(c.card_input >> 8);
    Lay(r, 27, c.transaction_code);
    Lay(r, 30, c.account);
    Lay(r, 51, c.expiry);
    Lay(r, 56, c.track);
    // A track longer than 11 characters runs past position 67, and one longer than 20 runs past
    // 76. These two texts therefore have to be laid after the track, and an empty one leaves the
    // track's own characters standing.
    if (*c.cvv) Lay(r, 67, c.cvv);
    if (*c.text_76) Lay(r, 76, c.text_76);
    Lay(r, 97, c.amount);
    Lay(r, 115, c.order_nbr);
    Lay(r, 122, c.further_data);
    r[128] = static_cast<std::uint8_t>(c.byte_128);
    if (*c.text_129) Lay(r, 129, c.text_129);
    // Laid after the text at 129, so where a case names both, this one replaces the other from its
    // second character on: "ABCD" and then "xy" leave "AxyD".
    if (*c.text_130) Lay(r, 130, c.text_130);
    Lay(r, 146, c.text_146);
    Lay(r, 163, c.text_163);
    r[256] = static_cast<std::uint8_t>(terminal);
    return reply;
}

// The queues, settings and line that one case's link works on, built anew for each case so that no
// number or waiting request carries over.
struct PmtCaseSite {
    explicit PmtCaseSite(const oracle::PaymentechSettings& s, int transaction_number) {
        config.paymentech.client_nbr = s.client_nbr;
        config.paymentech.merchant_nbr = s.merchant_nbr;
        config.paymentech.terminal_nbr = s.terminal_nbr;
        // Building a request takes the next number, so a case that expects number 7 starts with
        // the counter at 6.
        config.transaction_counter = transaction_number - 1;
    }
    // Members are built in the order declared: the table has to come before the queues, and the
    // queues, settings and line before the context made from them.
    frames::CValidateCreditCard table{frames::CardTableMode::kCreditProgram};
    AuthQueues queues{table};
    CCreditAuthConfig config;
    testing::ScriptedLine line;
    LinkContext context{queues, config, line};
};

// An answer to `terminal` whose reference (positions 15-22) is `reference`.
std::string AnswerWithReference(const char* reference) {
    // The literal is split after the STX because a hex escape takes in every hex digit that
    // follows it, and "A0123456000001" consists of nothing else. STX and those 14 characters fill
    // positions 0-14, which puts the reference at 15.
    return "\x02"
           "A0123456000001" +
           std::string(reference) + "\x03";
}

// Queues the case's requests, builds the message for the first and compares it with the table. A
// case needs `waiting` of at least 1, or there is no request to build from.
template <typename Link>
void RunRequestCase(const oracle::PaymentechRequestCase& c) {
    PmtCaseSite site(c.settings, c.transaction_number);
    OpenLink<Link> link{site.context};
    for (int i = 0; i < c.waiting; ++i) {
        // The waiting requests differ only in their terminal: 4, 5 and so on.
        const auto reply = PmtCaseReply(c, 4 + i);
        site.queues.AddAuthRequest(nullptr, reply.data());
    }
    CAuthRequest* request = site.queues.GetNextAuthRequest();
    ASSERT_NE(request, nullptr);
    if (c.answer_reference) {
        // An earlier answer for the same terminal is stored first, so that the link has a
        // reference to name in the request. It is written into a scratch copy, which keeps the
        // request record as the case laid it.
        std::array<std::uint8_t, 258> scratch{};
        std::memcpy(scratch.data(), request->record(), scratch.size());
        link.StoreHostAnswer(request->record(), scratch.data(), AnswerWithReference(c.answer_reference), "");
    }

    std::string framed, message;
    const int ok = link.FormatAuthRequestMsg(request->record(), framed, message);
    // An empty expected message marks a case the builder has to refuse, with its error text and
    // without keeping the line.
    if (c.expected_framed.empty()) {
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(message, c.expected_error);
        EXPECT_EQ(link.keep_line(), 0);
    } else {
        EXPECT_EQ(ok, 1) << message;
        EXPECT_EQ(framed, c.expected_framed);
        // The line is to be kept only if another request waits behind this one.
        EXPECT_EQ(link.keep_line(), c.waiting > 1 ? 1 : 0);
    }
}

void RunRequestCases(const std::vector<oracle::PaymentechRequestCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = c.link;
        if (link == "credit") {
            RunRequestCase<CPaymentechAuthorization>(c);
        } else if (link == "check") {
            RunRequestCase<CPMTCheckVerify>(c);
        } else if (link == "debit") {
            RunRequestCase<CPMTDebit>(c);
        } else {
            // A misspelt link name fails here instead of running as a gift case, and it ends the
            // rest of the table.
            ASSERT_EQ(link, "gift");
            RunRequestCase<CPMTStoredValue>(c);
        }
    }
}

TEST(PaymentechCases, CreditRequests) {
    RunRequestCases(oracle::kPmtCreditRequestCases);
}
TEST(PaymentechCases, CreditRequestsOnAReadingOfTheVerificationText) {
    RunRequestCases(oracle::kPmtCreditRequestAssumedCases);
}
TEST(PaymentechCases, CheckRequests) {
    RunRequestCases(oracle::kPmtCheckRequestCases);
}
TEST(PaymentechCases, DebitRequests) {
    RunRequestCases(oracle::kPmtDebitRequestCases);
}
TEST(PaymentechCases, GiftRequests) {
    RunRequestCases(oracle::kPmtGiftRequestCases);
}

// Stores one host answer over a copy of its request, then checks both the bytes that must change
// and those that must stay.
template <typename Link>
void RunAnswerCase(const oracle::PaymentechAnswerCase& c) {
    const std::tm now = testing::OracleTime(c.now);
    // std::tm counts years from 1900 and months from 0, hence the two additions.
    testsupport::PinnedClock clock(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                                   0);
    PmtCaseSite site(oracle::kPmtDefaults, 1);
    OpenLink<Link> link{site.context};
    oracle::PaymentechRequestCase request_case;
    request_case.card_input = c.card_input;
    request_case.track = "4111111111111111=27121010000012300000";
    request_case.amount = "    25.00";
    request_case.text_129 = "ABCDEFGHIJKLMNOP";
    request_case.text_146 = "QRSTUVWXYZ";
    const auto reply = PmtCaseReply(request_case, 4);
    const std::uint8_t* request = reply.data() + 5;
    // PmtCaseReply writes a fixed type at 24; the expected answers hold only if it is the type
    // they were worked out for.
    ASSERT_EQ(request[24], oracle::kPmtAnswerRequestType);
    std::array<std::uint8_t, 258> answer;
    // The answer starts as the request, so a byte the link does not write still equals the
    // request's.
    std::memcpy(answer.data(), request, answer.size());

    link.StoreHostAnswer(request, answer.data(), c.response, "MC");
    // 75 bytes from 22 reach position 96. The 120 bytes from 79 reach 198, so the two ranges share
    // 79-96.
    EXPECT_EQ(Bytes(answer.data() + 22, 75), c.expected_22_to_96);
    if (c.expected_79_to_198) {
        EXPECT_EQ(Bytes(answer.data() + 79, 120), std::string(c.expected_79_to_198));
        EXPECT_EQ(Bytes(answer.data() + 199, 59), Bytes(request + 199, 59)) << "199-257 as written";
    } else {
        EXPECT_EQ(Bytes(answer.data() + 97, 161), Bytes(request + 97, 161)) << "97-257 as written";
    }
    // A case without an expected reference requires that the link holds none for this terminal.
    EXPECT_EQ(link.ReferenceFor(request), c.expected_reference ? c.expected_reference : "");
}

TEST(PaymentechCases, Answers) {
    for (const auto& c : oracle::kPmtAnswerCases) {
        SCOPED_TRACE(c.name);
        const std::string link = c.link;
        if (link == "credit") {
            RunAnswerCase<CPaymentechAuthorization>(c);
        } else if (link == "check") {
            RunAnswerCase<CPMTCheckVerify>(c);
        } else if (link == "debit") {
            RunAnswerCase<CPMTDebit>(c);
        } else {
            ASSERT_EQ(link, "gift");
            RunAnswerCase<CPMTStoredValue>(c);
        }
    }
}

}  // namespace
}  // namespace pos::cr
