// A check below the site's threshold is approved by the worker itself, without a call; at the
// threshold it goes to the NDC host. The simulated modem stands on the main port in both cases,
// so a dial that should not happen shows.
#include <algorithm>

#include "creditauth/worker/tests/worker_fixture.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::cr::test {
namespace {

constexpr std::int64_t kForcedCheckSecond = 200;

class ForcedCheck : public WorkerFixture {
  protected:
    ForcedCheck() {
        config_.service = "NDC";
        config_.check_verification_accepted = true;
        config_.main_modem.port_speed = "2400";
        config_.ndc.threshold_enabled = true;
        config_.ndc.check_threshold = "50";
        config_.ndc.forced_check_code = "FC1234";
        config_.ndc.bank_id = config_.ndc.check_bank_id = "095000";
        config_.ndc.merchant_nbr = "2929";
        config_.ndc.check_merchant_nbr = "4113";
        config_.ndc.terminal_type = config_.ndc.check_terminal_type = "SN2";
        config_.ndc.industry_code = "F";
        config_.ndc.check_service = "NONE";
    }
    ~ForcedCheck() override { stop_worker(); }
    void SetUp() override {
        modem_.set_default_host(modemsim::HostKind::kNdc);
        ASSERT_TRUE(modem_.start_in_process()) << modem_.error();
    }

    static Request check(const std::string& amount, const std::string& kind = "C0") {
        Request r;
        r.swiped = true;
        r.track = kind + "T021000021T123456789T1001";
        r.amount = amount;
        return r;
    }

    // The journal records handed to the main thread so far, whole (132 bytes each).
    std::vector<std::string> journal() {
        std::vector<std::string> bodies;
        while (auto r = queues_.GetNextOrderQueueRecord()) {
            EXPECT_EQ(r->connection, connection());
            bodies.emplace_back(reinterpret_cast<const char*>(r->body.data()), r->body.size());
            queues_.RemoveOrderQueueRecord();
        }
        return bodies;
    }

    modemsim::ModemSim modem_{"COM6"};
};

// Four zero bytes, then the record: blanks, the time, kind "5", the date, a blank, "00", the
// direction, piece "0", "1", the text blank-padded to 105, CR LF.
std::string ForcedJournalBody(char direction, const std::string& text) {
    std::string padded = text;
    padded.resize(105, ' ');
    return std::string(4, '\0') + "    " + "1405" + "5" + "061524" + " " + "00" + direction + "0" + "1" +
           padded + "\r\n";
}

TEST_F(ForcedCheck, BelowTheThresholdIsApprovedWithoutACall) {
    const Request r = check("    25.00");
    start_worker(kForcedCheckSecond);
    post(r);
    ASSERT_TRUE(wait_completed(1));
    const auto a = take_answer();

    // Laid over the request by hand: status 2, type 13, "AP", the forced text with the code,
    // the code as approval number, the pinned date and time, input 1 (the MICR line was read),
    // "CK", "000", 79-96 blank; every other byte as written.
    std::array<std::uint8_t, 258> expected{};
    std::memcpy(expected.data(), r.reply().data() + kAt, 258);
    expected[22] = 2;
    expected[23] = 0;
    expected[24] = 13;
    const std::string fields = std::string("AP") + "APPROVED FORCED# FC1234       " + "FC1234" + "061524" +
                               "1405" + "\x01" + "CK" + "000" + std::string(18, ' ');
    std::memcpy(expected.data() + 25, fields.data(), fields.size());
    EXPECT_EQ(text(a, 0, 258), text(expected, 0, 258));

    EXPECT_TRUE(wait_status("Forced Check Authorization"));
    EXPECT_TRUE(modem_.calls().empty()) << "no dial for a forced approval";
    EXPECT_EQ(
        journal(),
        (std::vector<std::string>{
            ForcedJournalBody('1',
                              "*02CHECK VERIFY REQ\\0950004113\\SN2045700\\200100200000\\021000021123456789\\"
                              "98\\061524\\2500\\\\\\\\1\\1001\\"),
            ForcedJournalBody('2', "FORCED CHECK VERIFICATION, Approval# FC1234"),
        }));
}

TEST_F(ForcedCheck, ShortCodeIsRightAlignedInTheMessageAndJournaledWithoutARequestWhenChecksAreOff) {
    config_.ndc.forced_check_code = "77";
    config_.check_verification_accepted = false;
    start_worker(kForcedCheckSecond);
    post(check("    49.99"));
    ASSERT_TRUE(wait_completed(1));
    const auto a = take_answer();
    EXPECT_EQ(text(a, 25, 38), "APAPPROVED FORCED#     77       77    ");
    EXPECT_EQ(text(a, 74, 2), "CK");
    EXPECT_TRUE(wait_status("Forced Check Authorization"));
    EXPECT_EQ(journal(),
              std::vector<std::string>{ForcedJournalBody('2', "FORCED CHECK VERIFICATION, Approval# 77")});
    EXPECT_TRUE(modem_.calls().empty());
}

TEST_F(ForcedCheck, AnAmountEqualToTheThresholdWrittenWithDecimalsDials) {
    start_worker(kForcedCheckSecond);
    post(check("    50.00"));
    ASSERT_TRUE(wait_completed(1));
    const auto a = take_answer();
    EXPECT_NE(text(a, 27, 16), "APPROVED FORCED#");
    const auto calls = modem_.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].dial_command, "ATDT5551234");
    ASSERT_FALSE(calls[0].requests.empty());
    EXPECT_EQ(calls[0].requests[0].substr(0, 20), "\x02*02CHECK VERIFY REQ");
    const auto lines = status_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Forced Check Authorization"), 0);
}

// A check coded "C1" is a kind no site takes on the dial-up road: below the threshold it is refused
// as such, not approved by the worker.
TEST_F(ForcedCheck, AKindTheSiteDoesNotTakeIsRefusedBeforeAnyForcedApproval) {
    start_worker(kForcedCheckSecond);
    post(check("    25.00", "C1"));
    ASSERT_TRUE(wait_completed(1));
    const auto a = take_answer();
    EXPECT_EQ(text(a, 25, 32), "ERC1 Card Not Accepted          ");
    EXPECT_TRUE(modem_.calls().empty());
    EXPECT_TRUE(journal().empty());
    const auto lines = status_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Forced Check Authorization"), 0);
}

}  // namespace
}  // namespace pos::cr::test
