// The real Dovrin ended by SIGKILL at each point of its closing message (the test stop points of
// platform/test_stop_point.h, POS_TEST_KILL_AT: the program kills itself there, once), posting a
// CES or an NDC deposit to the modem simulator's deposit host, then run again as the operator's
// script reruns it. Whatever the point, the host takes the batch once and no batch is lost: a
// batch whose closing message cannot have gone is posted by the rerun; one whose closing message
// may have gone without an answer makes the rerun say that the outcome is unknown (its own result
// line and exit code, nothing dialled), and the operator's -REPOST then posts it; one whose answer
// was taken is a duplicate for the rerun.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "batchtools/tests_e2e/dovrin_site.h"
#include "tools/modemsim/modem_sim.h"

// A namespace of its own: the end-to-end sources are compiled together and share helper names.
namespace pos::batch::dovrin_kill_table {
namespace {

namespace fs = std::filesystem;
using e2e::kArchive;
using modemsim::CarrierDrop;
using modemsim::HostKind;
using modemsim::HostScenario;
using testsupport::read_file;

const std::string kFs = "\x1c";

// CES: the header, two charges of 12.50 and the trailer: 2 transactions, 2500 in cents. The
// trailer is the batch's fourth message.
const std::string kCesHeader = e2e::kCesHeader;
std::string ces_charge(char n) { return e2e::ces_charge_1250(n); }
const std::vector<std::string> kCesLines = {kCesHeader, ces_charge('1'), ces_charge('2'),
                                            "B.99" + kFs + "@@A`" + kFs + "99" + kFs + "2" + kFs + "2500"};

// NDC: the header (sales 3 of 39.75, credit 1 of 5.00, 4 transactions), a block of three
// transactions and the last block with one: the last block is the third message.
const std::string kNdcTx =
    "183040,200100200000,4111111111111111,1228,1250,200,1250,0000,0000,000,654321,250314101500,250314,,,,,,,"
    ",";
const std::string kNdcHead = "*02" + kFs + "0950002929" + kFs;
const std::vector<std::string> kNdcLines = {
    kNdcHead + "SN2A70001" + kFs + kFs + kFs + "6F******" + kFs + "TKV_CR" + kFs + "3" + kFs + "3975" + kFs +
        "1" + kFs + "500" + kFs + kFs + kFs + kFs + kFs + "4" + kFs + "0007",
    kNdcHead + "SN2A80001" + kFs + "1" + kFs + kNdcTx + kFs + kNdcTx + kFs + kNdcTx,
    kNdcHead + "SN2A80000" + kFs + "2" + kFs + kNdcTx + kFs + kFs,
};

const char kUnknown[] = "outcome unknown: ask the processor before posting again";
constexpr int kUnknownExit = 6;

// What the rerun after the kill does.
enum class Rerun {
    kPosts,      // the batch goes again and the host takes it: 0
    kUnknown,    // the outcome is unknown: nothing dialled; -REPOST posts it
    kDuplicate,  // the host has it: 4, "Duplicate Amt In: C250314.001"
};

struct KillPoint {
    const char* what;
    const char* point;  // the test stop point
    Rerun rerun;
    // The host keeps the closing message and hangs up without answering it: a program killed as
    // it hands the message to the line can never have heard its answer.
    bool host_silent_on_closing = false;
};

const KillPoint kPoints[] = {
    {"BeforeTheClosingRecord", "deposit_closing_next", Rerun::kPosts},
    {"WhileTheClosingRecordIsWritten", "deposit_closing_record_unrenamed", Rerun::kPosts},
    {"OnceTheClosingRecordIsWritten", "deposit_closing_record_written", Rerun::kUnknown},
    {"OnceTheClosingMessageWent", "deposit_closing_sent", Rerun::kUnknown, true},
    {"OnceTheAnswerWasTaken", "deposit_closing_answered", Rerun::kDuplicate},
};

struct Processor {
    const char* what;
    const char* service;
    HostKind kind;
    std::vector<std::string> lines;
    int closing_message;  // the message that closes the batch, 1 the first
    // The result line's fields before its message, as the check reads them from the file (NDC's
    // batch number comes only with the host's answers).
    const char* fields;
};

const Processor kProcessors[] = {
    {"Ces", "CES", HostKind::kCesDeposit, kCesLines, 4, "DEPOSIT FAILED ****     2      25.00 ************"},
    {"Ndc", "NDC", HostKind::kNdcDeposit, kNdcLines, 3, "DEPOSIT FAILED ****     4      34.75 ************"},
};

struct KillCase {
    Processor processor;
    KillPoint kill;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.processor.what << " " << c.kill.point;
}

std::vector<KillCase> all_cases() {
    std::vector<KillCase> cases;
    for (const Processor& p : kProcessors)
        for (const KillPoint& k : kPoints) cases.push_back({p, k});
    return cases;
}

class DovrinKillTable : public e2e::DovrinSite, public ::testing::WithParamInterface<KillCase> {
  protected:
    int acceptances() {
        int n = 0;
        for (const auto& call : sim.calls())
            for (std::size_t at = call.sent.find("BATCH ACCEPTED"); at != std::string::npos;
                 at = call.sent.find("BATCH ACCEPTED", at + 1))
                ++n;
        return n;
    }

    std::set<std::string> archive_folder() {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(site.path() / "C/Pos/Deposits"))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_P(DovrinKillTable, TheHostTakesTheBatchOnce) {
    const Processor& p = GetParam().processor;
    const KillPoint& k = GetParam().kill;
    settings(p.service, p.kind, p.lines);
    if (k.host_silent_on_closing) {
        HostScenario silent;
        silent.drop = CarrierDrop::kAfterRequest;
        silent.fault_message = p.closing_message;
        sim.set_scenario(silent);
    }

    ASSERT_EQ(run_dovrin({}, {std::string("POS_TEST_KILL_AT=") + k.point}), 128 + SIGKILL) << dovrin_output();
    const int accepted_first = acceptances();
    EXPECT_EQ(accepted_first, k.rerun == Rerun::kDuplicate ? 1 : 0);

    sim.set_scenario(HostScenario{});
    const std::size_t calls_before = sim.calls().size();
    const int rerun = run_dovrin();
    std::vector<std::string> lines = log_lines();
    ASSERT_FALSE(lines.empty());
    switch (k.rerun) {
        case Rerun::kPosts:
            EXPECT_EQ(rerun, 0) << dovrin_output();
            EXPECT_NE(lines.back().find("BATCH ACCEPTED"), std::string::npos) << lines.back();
            break;
        case Rerun::kDuplicate:
            EXPECT_EQ(rerun, 4) << dovrin_output();
            EXPECT_NE(lines.back().find("Duplicate Amt In: C250314.001"), std::string::npos) << lines.back();
            EXPECT_EQ(sim.calls().size(), calls_before);
            break;
        case Rerun::kUnknown:
            EXPECT_EQ(rerun, kUnknownExit) << dovrin_output();
            EXPECT_EQ(lines.back(), std::string(p.fields) + " " + kUnknown);
            // Nothing dialled: the host has heard nothing more.
            EXPECT_EQ(sim.calls().size(), calls_before);
            EXPECT_EQ(acceptances(), 0);
            // A second rerun says the same: the outcome stays unknown until the operator acts.
            EXPECT_EQ(run_dovrin(), kUnknownExit) << dovrin_output();
            EXPECT_EQ(sim.calls().size(), calls_before);
            // The processor has not got it: the operator posts it again.
            EXPECT_EQ(run_dovrin({"-REPOST"}), 0) << dovrin_output();
            lines = log_lines();
            EXPECT_NE(lines.back().find("BATCH ACCEPTED"), std::string::npos) << lines.back();
            break;
    }
    EXPECT_EQ(acceptances(), 1);
    // The archive holds the posted deposit alone: no temporary file, no mark of an open outcome.
    EXPECT_EQ(archive_folder(), std::set<std::string>{"C250314.001"});
    EXPECT_EQ(read_file(site.path() / kArchive), deposit);
    // Once posted, the batch is a duplicate for any later run, the operator's option included.
    EXPECT_EQ(run_dovrin({"-REPOST"}), 4) << dovrin_output();
    EXPECT_EQ(acceptances(), 1);
}

INSTANTIATE_TEST_SUITE_P(Points, DovrinKillTable, ::testing::ValuesIn(all_cases()), [](const auto& info) {
    return std::string(info.param.processor.what) + info.param.kill.what;
});

}  // namespace
}  // namespace pos::batch::dovrin_kill_table
