// A day's NDC card sales on the demo site, settled while the servers run: the real TKV_TS starts
// TKV_FS and TKV_CR; TKV_CR authorizes a keyed Visa sale through the NDC host of the modem
// simulator on COM6 and journals its request and the host's answer into CHARGE.QUE; terminal 5
// then sends the order whose card tender line is that sale. Bqfix cleans a copy of CHARGE.QUE,
// Zelkant writes the NDC deposit from it, the sale's transaction carrying what the host answered,
// and Dovrin posts it to the simulator's NDC deposit host. Every byte of Credit.Dat and of the
// result line is written out here by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/tests_e2e/chain_site.h"
#include "platform/testsupport/temp_site.h"
#include "tools/modemsim/sim_behaviour.h"

// Named apart from the other tests of this program, which compile into the same unit.
namespace pos::batch::ndc_chain {
namespace {

using testsupport::read_file;

constexpr const char* kCard = "4005550000000019";
constexpr const char* kApproval = "654321";
const std::string kFs = "\x1c";

// The order's one card tender line: the sale of 40.00 with 5.00 tip that TKV_CR authorized.
std::vector<std::string> day_lines(const std::string& order) {
    return {e2e::card_line(order, kCard, "    5.00", "   40.00", kApproval)};
}

std::string trimmed_right(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class NdcChain : public e2e::ChainSite {};

TEST_F(NdcChain, AuthorizedSaleSettledWithTheApprovalTheCreditProgramJournaled) {
    // "Service" "NDC": merchant 4445556667, bank 095000, terminal type "SN2", industry
    // "Restaurant", duplicates allowed.
    site.use_ndc();
    deposit_settings(modemsim::HostKind::kNdcDeposit);
    site.modem().set_scenario(modemsim::HostScenario::approve(kApproval));
    ASSERT_TRUE(site.start()) << site.diagnostics();

    ASSERT_NO_FATAL_FAILURE(authorize(kCard, "    40.00", kApproval));
    std::string queue_bytes;
    ASSERT_NO_FATAL_FAILURE(send_day(day_lines, kCard, &queue_bytes));

    // The journal: the keyed Visa purchase (bank and merchant, terminal type, entry "00", "30",
    // duplicates "5", one request; keyed entry; the card, its expiry as YYMM, 4000 cents, "aY",
    // "aR"; FS stored as "\"), and the host's approval: the date and time it answered (the
    // site's day, 10:3x), "00", result "000", the approval and the request's amount.
    std::vector<std::string> requests, answers;
    for (const std::string& r : e2e::records_of(queue_bytes)) {
        if (r[8] != '5') continue;
        if (r[18] == '1') requests.push_back(trimmed_right(r.substr(21, 105)));
        if (r[18] == '2') answers.push_back(trimmed_right(r.substr(21, 105)));
    }
    ASSERT_EQ(requests.size(), 1u) << site.diagnostics();
    EXPECT_EQ(
        requests[0],
        "*02PURCHASE REQ\\0950004445556667\\SN2003050\\200100700000\\4005550000000019\\2712\\4000\\\\aY\\\\aR"
        "\\\\\\\\\\");
    ASSERT_EQ(answers.size(), 1u) << site.diagnostics();
    const std::string& answer = answers[0];
    ASSERT_EQ(answer.size(), 50u) << answer;
    const std::string hhmm = answer.substr(28, 4);
    EXPECT_EQ(hhmm.substr(0, 3), "103") << answer;
    EXPECT_EQ(answer, "02\\APPROVAL 654321\\\\\\\\031424" + hhmm + "00000\\\\654321\\4000");

    ASSERT_NO_FATAL_FAILURE(run_bqfix(queue_bytes));
    ASSERT_NO_FATAL_FAILURE(run_zelkant());

    // Header: bank and merchant, "SN2A70001", industry "6R******", one sale of 4000 cents, no
    // credits, one transaction, batch 0007.
    const std::string head = "*02" + kFs + "0950004445556667" + kFs;
    const std::string header = head + "SN2A70001" + kFs + kFs + kFs + "6R******" + kFs + "TKV_CR" + kFs +
                               "1" + kFs + "4000" + kFs + kFs + kFs + kFs + kFs + kFs + kFs + "1" + kFs +
                               "0007";
    // The sale, from the journal: V1 the request's "003050", V2 its entry "200100700000", card,
    // expiry 1227, 4000, tip 500, V7 the request's 4000, V8 and V9 the answer's empty fields 4
    // and 3, V10 its result "000", V11 its approval, V12 and V13 its date and time, V14 the
    // sale's day as YYMMDD, V15 empty, V16 the request's "aR", V18 empty, V19 the answer's
    // "02", V20-V23 empty.
    const std::string sale = std::string("003050,200100700000,") + kCard + ",1227,4000,500,4000,,,000," +
                             kApproval + ",031424" + hhmm + "00,240314,,aR,,02,,,,";
    // The one block, last of the batch: sequence 1, the sale and two empty slots.
    const std::string block = head + "SN2A80000" + kFs + "1" + kFs + sale + kFs + kFs;
    const std::string deposit = header + "\r\n" + block + "\r\n";
    ASSERT_EQ(read_file(work() / "Credit.Dat"), deposit);

    // Dovrin borrows COM6 from TKV_CR, dials the first deposit number and posts the two lines;
    // the host opens the batch as 0042 and accepts the final block.
    modemsim::HostScenario deposit_host;
    deposit_host.deposit_batch = "0042";
    site.modem().queue_scenario(deposit_host);
    ASSERT_NO_FATAL_FAILURE(run_dovrin());

    // The host's batch 0042, one transaction, 40.00, the final block's identifier and text.
    ASSERT_NO_FATAL_FAILURE(
        expect_result_line(" DEPOSIT OK     0042     1      40.00       ID0001 BATCH ACCEPTED"));
    std::vector<modemsim::CallRecord> calls;
    ASSERT_NO_FATAL_FAILURE(
        expect_two_calls(modemsim::HostKind::kNdc, modemsim::HostKind::kNdcDeposit, &calls));
    EXPECT_EQ(calls[1].requests.size(), 2u);
    EXPECT_EQ(read_file(archive()), deposit);

    ASSERT_EQ(site.stop_terminal_server(), 0) << site.diagnostics();
}

}  // namespace
}  // namespace pos::batch::ndc_chain
