// NDC checks on a site whose checks below 50 are approved without a call ("Enable Check
// Authorization Threshold", code "FC1234"), duplicates not allowed ("0"): the forced approval,
// a check of exactly the threshold sent to the host by its MICR line, a "C1" check refused, and
// two purchases waiting together sent on one call ("1", then "0").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_answer_checks.h"
#include "creditauth/program/tests_e2e/credit_site.h"
#include "creditauth/program/tests_e2e/host_rows.h"
#include "platform/clock.h"

namespace pos::cr::e2e::ndc_check_tests {
namespace {

using modemsim::HostKind;
using modemsim::HostScenario;

const std::string FS = "\x1c";

// "C0", "T", the transit number, "T", the account number, "T", the check number.
const std::string kMicr = "C0T123456789T0098765432T1001";

CardRequest check(const std::string& micr, const std::string& amount) {
    return CardRequest::swiped_card(micr, amount);
}

class NdcChecks : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(site.prepare());
        site.use_ndc();
        site.set_ndc("Allow Duplicate Authorizations For Same Amount", "NO");
        site.set_ndc("Enable Check Authorization Threshold", "YES");
        site.set_ndc("Check Authorization Threshold", "50");
        site.set_ndc("Forced Check Authorization Code", "FC1234");
        began = platform::monotonic_ms();
        ASSERT_TRUE(site.start());
    }

    CreditSite site;
    std::int64_t began = 0;
};

TEST_F(NdcChecks, BelowTheThresholdApprovedWithoutACallAtItDialledAboveItC1Refused) {
    // The check request of the threshold's own amount: the check bank "095111" and merchant
    // "4113", terminal type "CT3", service "04570", "0" (alone), the MICR numbers, "98", today,
    // 5000, "1", the check number.
    const std::string check_frame =
        framed("*02CHECK VERIFY REQ" + FS +
               "095111"
               "4113" +
               FS +
               "CT3"
               "04570"
               "0" +
               FS +
               "200100"
               "2"
               "00000" +
               FS +
               "123456789"
               "0098765432" +
               FS + "98" + FS + "031424" + FS + "5000" + FS + FS + FS + FS + "1" + FS + "1001" + FS);
    const auto calls = work_rows(site,
                                 {
                                     {.name = "ForcedBelowThreshold",
                                      .terminal = 4,
                                      .request = check(kMicr, "    25.00"),
                                      .scenario = HostScenario::approve(),
                                      .answer = {"AP", "APPROVED FORCED# FC1234", "FC1234", 1, "CK"},
                                      .dials = {},
                                      .host = HostKind::kNdc,
                                      .status_lines = {"Forced Check Authorization"}},
                                     // "50.00" is the threshold "50" in value: authorized by the host.
                                     {.name = "EqualToThresholdDials",
                                      .terminal = 5,
                                      .request = check(kMicr, "    50.00"),
                                      .scenario = HostScenario::raw("A" + FS + "CHECK OK" + FS +
                                                                    "031424"
                                                                    "1031"
                                                                    "00"
                                                                    "000" +
                                                                    FS + "246810"),
                                      .answer = {"AP", "CHECK OK", "246810", 1, "C0", "031424", "1031"},
                                      .frames = {check_frame},
                                      .host = HostKind::kNdc},
                                     {.name = "C1AboveThresholdRefused",
                                      .terminal = 6,
                                      .request = check("C1T123456789T0098765432T1002", "    75.00"),
                                      .scenario = HostScenario::approve(),
                                      .answer = refusal_of("C1 Card Not Accepted", "C1", 1),
                                      .dials = {},
                                      .host = HostKind::kNdc},
                                 },
                                 began);

    // The forced approval journals the check request and the approval text, with no answer of a
    // host; the dialled check is journaled as sent and received.
    const auto messages = journal_messages(journal_records_once(site, 4));
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].direction, '1');
    EXPECT_EQ(messages[0].text.substr(0, 20), "*02CHECK VERIFY REQ\\") << messages[0].text;
    EXPECT_EQ(messages[1].text, "FORCED CHECK VERIFICATION, Approval# FC1234");
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[2], (JournalMessage{'1',
                                           "*02CHECK VERIFY REQ\\095111"
                                           "4113\\CT3"
                                           "04570"
                                           "0\\200100"
                                           "2"
                                           "00000\\"
                                           "123456789"
                                           "0098765432\\98\\031424\\5000\\\\\\\\1\\1001\\"}));
}

// Two purchases wait while the call is held: the first asks the host to keep the line ("1"), the
// second, alone then, does not ("0"); both go out on one call.
TEST_F(NdcChecks, TwoPurchasesWaitingGoOnOneCall) {
    HostScenario approved = HostScenario::raw("A" + FS + "APPROVED" + FS + FS + FS + FS +
                                              "031424"
                                              "1032"
                                              "00"
                                              "000" +
                                              FS + FS + "135791");
    site.modem().set_scenario(approved);
    CardRequest visa = CardRequest::keyed("4012888888881881", "1227", "    25.00");
    visa.address = "12345";
    const CardRequest master_card = CardRequest::keyed("5454545454545454", "1227", "    18.40");
    std::vector<Record> posted;
    ASSERT_TRUE(post_all_before_the_call(site, {{8, visa}, {9, master_card}}, posted));
    const Record& posted_visa = posted[0];
    const Record& posted_master_card = posted[1];
    EXPECT_TRUE(answered_as(site.answer(8), posted_visa,
                            {"AP", "APPROVED", "135791", 2, "VI", "031424", "1032"}, ms_since(began)))
        << site.diagnostics();
    EXPECT_TRUE(answered_as(site.answer(9), posted_master_card,
                            {"AP", "APPROVED", "135791", 2, "MC", "031424", "1032"}, ms_since(began)))
        << site.diagnostics();

    const auto calls = calls_since(site.modem(), 0);
    ASSERT_EQ(calls.size(), 1u) << site.diagnostics();
    const std::string head = "*02PURCHASE REQ" + FS +
                             "095000"
                             "4445556667" +
                             FS + "SN2";
    EXPECT_EQ(calls[0].requests, (std::vector<std::string>{
                                     framed(head +
                                            "17"
                                            "30"
                                            "0"
                                            "1" +
                                            FS +
                                            "200100"
                                            "7"
                                            "00000" +
                                            FS + "4012888888881881" + FS + "2712" + FS + "2500" + FS + FS +
                                            "aY" + FS + "12345" + FS + "aR" + FS + FS + FS + FS + FS),
                                     framed(head +
                                            "00"
                                            "30"
                                            "0"
                                            "0" +
                                            FS +
                                            "200100"
                                            "7"
                                            "00000" +
                                            FS + "5454545454545454" + FS + "2712" + FS + "1840" + FS + FS +
                                            FS + FS + "aR" + FS + FS + FS + FS + FS),
                                 }));
    EXPECT_EQ(calls[0].answers_acknowledged, 2);
}

}  // namespace
}  // namespace pos::cr::e2e::ndc_check_tests
