// The hand-worked VisaNet tables of visanet_cases.h, run against the request builder, the answer
// store and the journal.
#include "creditauth/processors/tests/visanet_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "creditauth/exchange/tests/test_request.h"
#include "creditauth/processors/visanet_message.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/testsupport/pinned_clock.h"

// A namespace of its own: the test sources are compiled in batches with the other links' tests.
namespace pos::cr::visanet_cases_test {
namespace {

using testing::Bytes;
using testing::MakeRequestRecord;
using testing::TestRequest;

// "YYYY-MM-DD HH:MM"
struct CaseTime {
    // The zeros matter when a text fails to parse: sscanf leaves the remaining parts untouched,
    // and they still hold defined values.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    explicit CaseTime(const char* text) {
        // A malformed time is reported with its text but does not stop the test, since gtest's
        // fatal checks cannot be used in a constructor.
        EXPECT_EQ(std::sscanf(text, "%d-%d-%d %d:%d", &year, &month, &day, &hour, &minute), 5) << text;
    }
    // std::tm counts years from 1900 and months from 0, so "2025-03-07 09:05" gives tm_year 125
    // and tm_mon 2; the seconds stay 0.
    std::tm tm() const {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        return t;
    }
};

std::array<std::uint8_t, 258> RecordOf(int card_input, int type, const char* account, const char* expiry,
                                       const char* track, const char* amount) {
    TestRequest t;
    t.card_input = card_input;
    t.type = type;
    t.account = account;
    t.expiry = expiry;
    // Only card input 1 takes the case's track; for other inputs the record keeps whatever track
    // TestRequest starts with.
    if (card_input == 1) t.track = track;
    auto record = MakeRequestRecord(t);
    // The amount field exactly as the case writes it.
    std::memset(record.data() + 97, 0, 9);
    // The terminating zero is not copied, and a shorter amount is followed by the zeros set above.
    // The amount may have at most 9 characters, as in "    25.00", or it would run into the bytes
    // after the field.
    std::memcpy(record.data() + 97, amount, std::strlen(amount));
    return record;
}

void UseSettings(CCreditAuthConfig& config, const oracle::VisaNetSettings& s) {
    CVisaNetSettings& v = config.visanet;
    v.acquirer_bin = s.acquirer_bin;
    v.merchant_nbr = s.merchant_nbr;
    v.store_nbr = s.store_nbr;
    v.terminal_nbr = s.terminal_nbr;
    v.device_code = s.device_code;
    v.industry_code = s.industry_code;
    v.currency_code = s.currency_code;
    v.country_code = s.country_code;
    v.merchant_zip = s.merchant_zip;
    v.time_zone_differential = s.time_zone;
    v.category_code = s.category_code;
    v.requested_aci = s.requested_aci;
}

// Builds the request of one table row with a config of its own, so neither settings nor the
// counter carry over between rows. The counter goes back to the caller, who checks whether a
// number was taken.
std::string Format(const oracle::VisaNetRequestCase& c, std::string& message, int& counter_after) {
    CCreditAuthConfig config;
    UseSettings(config, c.settings);
    config.transaction_counter = c.transaction_nbr - 1;  // the counter hands out the one after
    const auto record = RecordOf(c.card_input, 3, c.account, c.expiry, c.track, c.amount);
    std::string framed;
    const int ok = visanet::FormatVisaNetRequest(config, record.data(), c.resend_count, c.more_requests,
                                                 framed, message);
    counter_after = config.transaction_counter;
    // The return value and the output must agree: 1 comes with a framed request, 0 with an empty
    // string.
    EXPECT_EQ(ok, framed.empty() ? 0 : 1);
    return framed;
}

void RunRequestCases(const std::vector<oracle::VisaNetRequestCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        int counter_after = 0;
        const std::string framed = Format(c, message, counter_after);
        EXPECT_EQ(framed, c.expected_framed);
        EXPECT_EQ(message, c.expected_error);
        // A request that cannot be built takes no number.
        EXPECT_EQ(counter_after, c.expected_framed.empty() ? c.transaction_nbr - 1 : c.transaction_nbr);
    }
}

TEST(VisaNetCases, Requests) {
    RunRequestCases(oracle::kVisaNetRequestCases);
}
TEST(VisaNetCases, RequestsWithTheTrackAsStored) {
    RunRequestCases(oracle::kVisaNetRequestAssumedCases);
}

TEST(VisaNetCases, Answers) {
    for (const auto& c : oracle::kVisaNetAnswerCases) {
        SCOPED_TRACE(c.name);
        const CaseTime now(c.now);
        testsupport::PinnedClock clock(now.year, now.month, now.day, now.hour, now.minute, 0);
        const auto request = RecordOf(c.card_input, oracle::kVisaNetAnswerRequestType, "4111111111111111",
                                      "1227", "4111111111111111=2712101123456789", "    25.00");
        // The answer starts as a copy of the request, so bytes that the store leaves alone show
        // the request's values. The two checks below split the rest of the record: 22 to 96 (75
        // bytes) must be the answer's, 97 to 257 (161 bytes) must be unchanged.
        auto answer = request;
        visanet::StoreVisaNetAnswer(request.data(), answer.data(), c.response, c.card_type);
        EXPECT_EQ(Bytes(answer.data() + 22, 75), c.expected_22_to_96);
        EXPECT_EQ(Bytes(answer.data() + 97, 161), Bytes(request.data() + 97, 161));
    }
}

TEST(VisaNetCases, JournalOfTheRequest) {
    for (const auto& c : oracle::kVisaNetJournalCases) {
        SCOPED_TRACE(c.name);
        // The journal case names its request row. A name missing from the table leaves the pointer
        // null, and the fatal check after the loop stops the test before it is dereferenced.
        const oracle::VisaNetRequestCase* row = nullptr;
        for (const auto& r : oracle::kVisaNetRequestCases) {
            if (std::string(r.name) == c.request_case) row = &r;
        }
        ASSERT_NE(row, nullptr);
        std::string message;
        int counter_after = 0;
        const std::string framed = Format(*row, message, counter_after);
        // The empty answer leaves the request alone to be journaled here.
        const auto records = visanet::VisaNetJournalRecords(framed, "", CaseTime(c.now).tm());
        // Fatal, because the loop indexes the expected records by the actual count.
        ASSERT_EQ(records.size(), c.expected_records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Compares the record's raw memory over its full size, so a change in field order,
            // width or padding shows up as well as a wrong value.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&records[i]), sizeof records[i]),
                      c.expected_records[i])
                << "record " << i;
        }
    }
}

}  // namespace
}  // namespace pos::cr::visanet_cases_test
