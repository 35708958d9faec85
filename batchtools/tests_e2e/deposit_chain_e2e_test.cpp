// A day's card sales on the demo site, settled as a site does it while its servers run: the real
// TKV_TS starts TKV_FS and TKV_CR; TKV_CR authorizes a Visa sale through the VisaNet host of the
// modem simulator, logs its request and answer into ORDER.QUE and CHARGE.QUE and keeps COM6;
// terminal 5 then sends an order whose card tender lines are that sale, a sale of 25.00 with its
// void and nothing else. Bqfix cleans a copy of CHARGE.QUE (the pair goes), Zelkant builds the
// VisaNet deposit from Bqfix's output and Dovrin posts it to the simulator's deposit host,
// borrowing COM6 from TKV_CR; TKV_CR then authorizes again. Every byte of Credit.Dat, of the
// frames the deposit host receives and of the result line is written out here by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "batchtools/tests_e2e/chain_site.h"
#include "batchtools/tests_e2e/dovrin_site.h"
#include "platform/named_event.h"
#include "platform/testsupport/temp_site.h"
#include "tools/modemsim/sim_behaviour.h"

// Named apart from the other tests of this program, which compile into the same unit.
namespace pos::batch::deposit_chain {
namespace {

using e2e::framed;
using e2e::records_of;
using testsupport::read_file;

constexpr const char* kKeptCard = "4005550000000019";
constexpr const char* kVoidedCard = "4012888888881881";
constexpr const char* kApproval = "654321";

// The VisaNet host's approval as the credit program reads it: header, result "00", approval code,
// date, time and a 16-character message.
const std::string kHostAnswer =
    std::string("VISANETRESP000001") + "00" + kApproval + "031324" + "101700" + "APPROVED        ";

// The day's card lines: a sale of 25.00 and its void, and the authorized sale of 40.00 with 5.00 tip.
std::vector<std::string> day_lines(const std::string& order) {
    return {
        e2e::card_line(order, kVoidedCard, "    0.00", "   25.00", "111111"),
        e2e::card_line(order, kVoidedCard, "    0.00", "  -25.00", "111111"),
        e2e::card_line(order, kKeptCard, "    5.00", "   40.00", kApproval),
    };
}

// Whether some program holds COM6 through the modem's ownership event; opening never creates it.
bool modem_held() {
    platform::NamedEvent owner;
    return owner.open("TKV_ACQUIRE_MODEM_COM6");
}

class DepositChain : public e2e::ChainSite {};

TEST_F(DepositChain, DaySettledAndPostedWhileTheServersRunAndTheCreditProgramAuthorizesAgain) {
    site.use_visanet();
    // What the deposit's header and parameter records carry, each at its full width.
    const std::pair<const char*, const char*> visanet[] = {
        {"Agent Nbr", "000111"},
        {"Chain Nbr", "000222"},
        {"Merchant ZIP", "441130001"},
        {"Merchant Name", "DEMO DINER"},
        {"Merchant City", "CLEVELAND"},
        {"Merchant State", "OH"},
        {"Merchant Location Nbr", "00007"},
        {"Terminal ID Nbr", "00000042"},
    };
    for (const auto& [name, value] : visanet) site.set_visanet(name, value);
    deposit_settings(modemsim::HostKind::kVisaNetDeposit);
    site.modem().set_scenario(modemsim::HostScenario::raw(kHostAnswer));
    ASSERT_TRUE(site.start()) << site.diagnostics();

    ASSERT_NO_FATAL_FAILURE(authorize(kKeptCard, "    40.00", kApproval));
    std::string queue_bytes;
    ASSERT_NO_FATAL_FAILURE(send_day(day_lines, kKeptCard, &queue_bytes));

    // What TKV_FS wrote after its header record: the journal's request (a long one goes on in a
    // record of its own) and the host's answer, then the three card lines in the order sent, and
    // the fill of the records never written. Bqfix cleans a copy of the bytes read, taken while
    // the servers run.
    const std::vector<std::string> written = records_of(queue_bytes);
    std::vector<std::string> requests, answers, card_lines;
    std::size_t data_end = 1;
    while (data_end < written.size() && static_cast<unsigned char>(written[data_end][0]) != 0x1A) {
        const std::string& r = written[data_end++];
        if (r[8] == '5' && r[18] == '1' && r[19] == '0') requests.push_back(r);
        if (r[8] == '5' && r[18] == '2' && r[19] == '0') answers.push_back(r);
        if (r[8] == '1') card_lines.push_back(r.substr(45, 16) + r.substr(69, 8));
    }
    ASSERT_EQ(requests.size(), 1u) << site.diagnostics();
    EXPECT_EQ(requests[0].substr(85, 16), kKeptCard);
    ASSERT_EQ(answers.size(), 1u) << site.diagnostics();
    EXPECT_EQ(answers[0].substr(21, 57), kHostAnswer + "<03>") << answers[0];
    EXPECT_EQ(card_lines, (std::vector<std::string>{std::string(kVoidedCard) + "   25.00",
                                                    std::string(kVoidedCard) + "  -25.00",
                                                    std::string(kKeptCard) + "   40.00"}));
    ASSERT_LT(data_end, written.size());

    ASSERT_NO_FATAL_FAILURE(run_bqfix(queue_bytes));
    const std::string console = read_file(work() / "bqfix.out");
    EXPECT_NE(console.find("Records deleted = 2"), std::string::npos) << console;
    // Bqfix keeps every record but the pair, in order, the fill records included.
    std::vector<std::string> expected_clean;
    for (std::size_t n = 0; n < written.size(); ++n)
        if (n == 0 || written[n][8] != '1' || written[n].compare(45, 16, kVoidedCard) != 0)
            expected_clean.push_back(written[n]);
    EXPECT_EQ(expected_clean.size(), written.size() - 2);
    EXPECT_EQ(records_of(read_file(work() / "clean.que")), expected_clean);

    ASSERT_NO_FATAL_FAILURE(run_zelkant());

    // Header: BIN, agent, chain, merchant, store, terminal, device "Q", industry "R", currency,
    // "00", time zone, today 03-14 (the site's pinned clock), batch 007, "0".
    const std::string header = std::string("K1.Z") + "H@@@@" + "123456" + "000111" + "000222" +
                               "987654321098" + "0001" + "0042" + "Q" + "R" + "840" + "00" + "705" + "0314" +
                               "007" + "0";
    // Parameter: country, ZIP, category, name and city padded with blanks, state, location,
    // terminal ID.
    const std::string parameter = std::string("K1.Z") + "P@@@@" + "124" + "441130001" + "5812" +
                                  "DEMO DINER               " + "CLEVELAND    " + "OH" + "00007" + "00000042";
    // The 40.00 sale with 5.00 tip, matched with the host's answer: its authorization source "A"
    // (answer byte 24), "0" (byte 33), sequence 1, result "00", approval, the answer's date 0313
    // and time 1017, "00", "<" (byte 74); no text fields past byte 88: fifteen "0" and four
    // blanks; 4000 cents, and 3500 less the tip.
    const std::string detail = std::string("K1.ZD@@@@54@T") + kKeptCard + "      " + "YA0" + "   1" + "00" +
                               kApproval + "0313" + "1017" + "00" + "<" + "000000000000000" + "    " + " " +
                               "00" + "0" + "000000004000" + "000000003500";
    // Trailer: date, batch, 1 detail + 3 records, sales plus credits 4000, sixteen "0", the net.
    const std::string trailer = std::string("K1.Z") + "T@@@@" + "0314" + "007" + "        4" +
                                "0000000000004000" + "0000000000000000" + "0000000000004000";
    ASSERT_EQ(header.size(), 65u);
    ASSERT_EQ(parameter.size(), 78u);
    ASSERT_EQ(detail.size(), 108u);
    ASSERT_EQ(trailer.size(), 73u);
    const std::string deposit = header + "\r\n" + parameter + "\r\n" + detail + "\r\n" + trailer + "\r\n";
    ASSERT_EQ(read_file(work() / "Credit.Dat"), deposit);

    // Dovrin posts the deposit on COM6, which TKV_CR has kept since its authorization: it asks
    // TKV_CR for the modem, dials the first deposit number and sends the file; the host accepts
    // the batch ("GB", its own scenario for this call only).
    ASSERT_TRUE(modem_held()) << "TKV_CR gave COM6 up after its authorization\n" << site.diagnostics();
    site.modem().queue_scenario(modemsim::HostScenario{});
    ASSERT_NO_FATAL_FAILURE(run_dovrin());

    // The result line after its stamp (the pinned date, then the time): kind, batch 0007, four
    // records, 40.00, the answer's code right-aligned in twelve columns and its text.
    ASSERT_NO_FATAL_FAILURE(
        expect_result_line(" DEPOSIT OK     0007     4      40.00           GB GOOD BATCH"));
    // The host got the four lines as they stand in the file, the trailer ended by ETX.
    std::vector<modemsim::CallRecord> calls;
    ASSERT_NO_FATAL_FAILURE(
        expect_two_calls(modemsim::HostKind::kVisaNet, modemsim::HostKind::kVisaNetDeposit, &calls));
    EXPECT_EQ(calls[1].requests, (std::vector<std::string>{framed(header, 0x17), framed(parameter, 0x17),
                                                           framed(detail, 0x17), framed(trailer, 0x03)}));
    const std::filesystem::path archive = this->archive();
    EXPECT_EQ(read_file(archive), deposit);
    struct stat st {};
    ASSERT_EQ(::stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(site.value_of(cr::e2e::kCreditKey, "Next Batch Nbr"), "8");
    {
        platform::NamedEvent release;
        ASSERT_TRUE(release.create("TKV_RELEASE_MODEM", true, false));
        EXPECT_FALSE(release.is_set()) << "the release request outlived the posting";
    }

    // TKV_CR takes COM6 back for the next sale and keeps it again.
    ASSERT_NO_FATAL_FAILURE(authorize(kKeptCard, "    12.50", kApproval));
    const std::vector<modemsim::CallRecord> after = site.modem().calls();
    ASSERT_EQ(after.size(), 3u) << site.diagnostics();
    EXPECT_EQ(after[2].host, modemsim::HostKind::kVisaNet);
    EXPECT_EQ(after[2].number, cr::e2e::kPhone1);
    EXPECT_EQ(after[2].requests.size(), 1u);
    EXPECT_TRUE(modem_held());

    ASSERT_EQ(site.stop_terminal_server(), 0) << site.diagnostics();
}

}  // namespace
}  // namespace pos::batch::deposit_chain
