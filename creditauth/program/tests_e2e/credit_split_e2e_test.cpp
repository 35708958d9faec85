// Split dialling on a CES site whose host keeps the line for more requests: while the CES call is
// up, the Visa requests queued behind the first go on it ahead of an American Express request
// that was queued between them, which waits for a call of its own to the Amex number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_answer_checks.h"
#include "creditauth/program/tests_e2e/credit_site.h"
#include "platform/clock.h"

namespace pos::cr::e2e::split_tests {
namespace {

using modemsim::HostKind;
using modemsim::HostScenario;

const std::string FS = "\x1c";

// The amounts of CES request frames as "2500" for 25.00, of those a test posted; "?" for another.
std::vector<std::string> amounts_asked_of(const std::vector<std::string>& frames) {
    std::vector<std::string> out;
    for (const std::string& frame : frames) {
        std::string found = "?";
        for (const char* cents : {"2500", "3300"}) {
            if (asks_for_cents(frame, cents)) found = cents;
        }
        out.push_back(found);
    }
    return out;
}

TEST(CreditSplitDial, QueuedVisaRequestsGoFirstOnTheCesLineTheAmexRequestWaitsForItsOwnCall) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.use_amex_split_dial();
    site.set_ces("Multi-Trans Capable", "YES");
    // The first call (to the CES host) is held until all three requests wait, so that all three
    // wait before the first is sent.
    site.modem().queue_scenario(HostScenario::approve());
    site.modem().set_scenario(HostScenario::raw("APPROVAL 493817"));
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());

    CardRequest visa = CardRequest::keyed("4012888888881881", "1227", "    25.00");
    visa.address = "12345";
    CardRequest amex = CardRequest::keyed("378282246310005", "1227", "    18.40");
    CardRequest visa_later = CardRequest::keyed("4012888888881881", "1227", "    33.00");
    visa_later.address = "12345";
    std::vector<Record> posted;
    ASSERT_TRUE(post_all_before_the_call(site, {{4, visa}, {5, amex}, {6, visa_later}}, posted));
    const Record& posted_visa = posted[0];
    const Record& posted_amex = posted[1];
    const Record& posted_visa_later = posted[2];
    EXPECT_TRUE(answered_as(site.answer(4), posted_visa, approval_of("VI"), ms_since(began)))
        << site.diagnostics();
    EXPECT_TRUE(answered_as(site.answer(6), posted_visa_later, approval_of("VI"), ms_since(began)))
        << site.diagnostics();
    EXPECT_TRUE(answered_as(site.answer(5), posted_amex, {"AP", "APPROVAL 493817", "493817", 2, "AX"},
                            ms_since(began)))
        << site.diagnostics();

    const auto calls = calls_since(site.modem(), 0);
    ASSERT_EQ(calls.size(), 2u) << site.diagnostics();
    EXPECT_EQ(dialled_numbers(calls), (std::vector<std::string>{kPhone1, kAmexPhone1}));
    EXPECT_EQ(calls[0].host, HostKind::kCes);
    ASSERT_EQ(calls[0].requests.size(), 2u);
    for (const std::string& frame : calls[0].requests) EXPECT_EQ(frame.substr(0, 3), "\x02T.");
    EXPECT_EQ(amounts_asked_of(calls[0].requests), (std::vector<std::string>{"2500", "3300"}));
    // With nothing more of its kind waiting the CES call is closed by the terminal's EOT.
    EXPECT_TRUE(calls[0].terminal_sent_eot);
    EXPECT_EQ(calls[1].host, HostKind::kAmex);
    EXPECT_EQ(calls[1].requests,
              std::vector<std::string>{framed("15"
                                              "0001234567" +
                                              FS + "@378282246310005" + FS + "1227" + FS + "18.40")});
    EXPECT_TRUE(site.ts_log_shows("Dial: ATDT5557001 (Amex Nbr1), Modem: 1")) << site.diagnostics();
}

}  // namespace
}  // namespace pos::cr::e2e::split_tests
