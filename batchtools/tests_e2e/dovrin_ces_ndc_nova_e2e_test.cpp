// Dovrin posting CES, NDC and NOVA deposit files to the modem simulator's deposit hosts, as the
// operator's script runs it (dovrin_site.h): the exit code, the frames the host received, the
// result log's line after its stamp, and for NOVA the dial indicator in the file and its archive.
//
// Expected lines follow the result log's layout: the kind word in 14 columns, the batch number
// in four digits ("****" for none), the transaction count in five columns, the amount in ten
// with its point, the identifier in twelve (asterisks for none), then the message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batchtools/tests_e2e/dovrin_site.h"
#include "tools/modemsim/modem_sim.h"

// A namespace of its own: the end-to-end sources are compiled together and share helper names.
namespace pos::batch::dovrin_ces_ndc_nova {
namespace {

namespace fs = std::filesystem;
using e2e::ack_after_ack;
using e2e::frames_of;
using e2e::kArchive;
using e2e::kNumber1;
using e2e::kNumber2;
using modemsim::DialOutcome;
using modemsim::HostKind;
using modemsim::HostScenario;
using testsupport::read_file;

const std::string kFs = "\x1c";

HostScenario refuse(const std::string& code, int message, const std::string& batch = "") {
    HostScenario s;
    s.refuse_code = code;
    s.fault_message = message;
    s.deposit_batch = batch;
    return s;
}

HostScenario batch_number(const std::string& batch) {
    HostScenario s;
    s.deposit_batch = batch;
    return s;
}

HostScenario short_trailer_text() {
    HostScenario s;
    s.short_trailer_text = true;
    return s;
}

HostScenario nova_code(const std::string& code) {
    HostScenario s;
    s.deposit_code = code;
    s.deposit_batch = "042";
    return s;
}

// CES: a header ("E." at 0-1, "@@@@" at 21-24, "98" at 26-27), three details of 12.50, and the
// trailer: "B.99", "@@A`", "99", 3 transactions, 3750 in cents (19 characters).
const std::string kCesHeader = e2e::kCesHeader;
std::string ces_detail(char n) { return e2e::ces_charge_1250(n); }
const std::vector<std::string> kCesLines = {kCesHeader, ces_detail('1'), ces_detail('2'), ces_detail('3'),
                                            "B.99" + kFs + "@@A`" + kFs + "99" + kFs + "3" + kFs + "3750"};
// Header and the trailer of no transactions (16 characters) alone.
const std::vector<std::string> kCesEmpty = {kCesHeader,
                                            "B.99" + kFs + "@@A`" + kFs + "99" + kFs + "0" + kFs + "0"};

// NDC: the header (field 2 "SN2A70001"; sales 3 of 39.75, credit 1 of 5.00, 4 transactions,
// the file's batch 0007), a block of three transactions ("SN2A80001") and the last block
// ("SN2A80000") with one. Net 3975 - 500 = 3475 in cents.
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
// The header of no transactions and one last block with three empty slots.
const std::vector<std::string> kNdcEmpty = {
    kNdcHead + "SN2A70001" + kFs + kFs + kFs + "6F******" + kFs + "TKV_CR" + kFs + kFs + kFs + kFs + kFs +
        kFs + kFs + kFs + kFs + "0" + kFs + "0007",
    kNdcHead + "SN2A80000" + kFs + "1" + kFs + kFs + kFs,
};

// NOVA: character 10 of every line is the dial indicator ("0" as written); the header ("92" at
// 8-9) with 3 transactions of 12.50 in fields 2 and 3, a detail, a line of exactly ten
// characters, and the trailer ("96").
std::vector<std::string> nova_lines(char indicator) {
    const std::string merchant = std::string(1, indicator) + "NBNBVRT 40120599977776";
    return {"@ENV000092" + merchant + kFs + kFs + "3" + kFs + "1250" + kFs + "200",
            "@ENV000094" + merchant + kFs + "\x1e" + "50314101500  @4111111111111111=1228" + kFs + "1" + kFs +
                "654321" + kFs + kFs + "1250" + kFs + "1250" + kFs + kFs,
            "1234567890",
            "@ENV000096" + merchant + kFs + kFs + "0314" + kFs + "3" + kFs + "1250" + kFs + "1250"};
}

struct PostingCase {
    const char* what;
    std::string service;
    HostKind kind;
    std::vector<std::string> lines;
    HostScenario scenario;
    int exit_code;
    std::string line;
    // The lines the host received, framed; none: nothing dialled.
    std::vector<std::string> frames;
};

const std::vector<PostingCase> kCases = {
    {"CesTrailerAnsweredOk", "CES", HostKind::kCesDeposit, kCesLines, HostScenario{}, 0,
     "DEPOSIT OK     ****     3      37.50 ************ OK BATCH ACCEPTED", frames_of(kCesLines, false)},
    {"CesTrailerTextOf12Characters", "CES", HostKind::kCesDeposit, kCesLines, short_trailer_text(), 2,
     "DEPOSIT FAILED ****     3      37.50 ************ Incomplete Batch Trailer Response Msg",
     frames_of(kCesLines, false)},
    // The third detail is the batch's fourth message.
    {"CesThirdDetailRefused", "CES", HostKind::kCesDeposit, kCesLines, refuse("NG", 4), 5,
     "DEPOSIT FAILED ****     3      37.50 ************ NG BAD CARD NBR", frames_of(kCesLines, false, 4)},
    {"CesHeaderAndTrailerAlone",
     "CES",
     HostKind::kCesDeposit,
     kCesEmpty,
     HostScenario{},
     1,
     "DEPOSIT OK     ****     0       0.00 ************ Empty Deposit File",
     {}},
    {"NdcAcceptedWithTheHostsBatchNumber", "NDC", HostKind::kNdcDeposit, kNdcLines, batch_number("0042"), 0,
     "DEPOSIT OK     0042     4      34.75       ID0002 BATCH ACCEPTED", frames_of(kNdcLines, false)},
    // The refused answer's identifier is taken before its code is judged.
    {"NdcDetailAnswered051", "NDC", HostKind::kNdcDeposit, kNdcLines, refuse("051", 2, "0042"), 2,
     "DEPOSIT FAILED 0042     4      34.75       ID0001 INVALID ACCOUNT", frames_of(kNdcLines, false, 2)},
    {"NdcEmptyFileOfTheWriter",
     "NDC",
     HostKind::kNdcDeposit,
     kNdcEmpty,
     HostScenario{},
     1,
     "DEPOSIT OK     ****     0       0.00 ************ Empty Deposit File",
     {}},
    {"NovaGbok", "NOVA", HostKind::kNovaDeposit, nova_lines('0'), nova_code("GBOK"), 0,
     "DEPOSIT OK     0042     3      12.50 ************ GBOK BATCH ACCEPTED",
     frames_of(nova_lines('0'), true)},
    {"NovaAnotherCode", "NOVA", HostKind::kNovaDeposit, nova_lines('0'), nova_code("QDUP"), 2,
     "DEPOSIT FAILED 0042     3      12.50 ************ QDUP DUPLICATE BATCH",
     frames_of(nova_lines('0'), true)},
    {"NovaAckAfterAck", "NOVA", HostKind::kNovaDeposit, nova_lines('0'), ack_after_ack(), 2,
     "DEPOSIT FAILED ****     3      12.50 ************ Communications Error",
     frames_of(nova_lines('0'), true, 2)},
};

class DovrinProcessorPosting : public e2e::DovrinSite, public ::testing::WithParamInterface<PostingCase> {};

TEST_P(DovrinProcessorPosting, ExitCodeLineAndFrames) {
    const PostingCase& c = GetParam();
    settings(c.service, c.kind, c.lines);
    sim.set_scenario(c.scenario);
    EXPECT_EQ(run_dovrin(), c.exit_code) << dovrin_output();
    EXPECT_EQ(log_lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(frames_received(), c.frames);
    if (c.frames.empty()) {
        EXPECT_TRUE(sim.calls().empty());
    }
    EXPECT_EQ(fs::exists(site.path() / kArchive), c.exit_code == 0);
    if (c.exit_code == 0) {
        EXPECT_EQ(read_file(site.path() / kArchive), deposit);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, DovrinProcessorPosting, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

// Number #1 busy, the batch posted on number #2: every line longer than 10 characters carries
// "1" at its character 10, on the line, in the file and in its archive; the line of ten is as
// it was.
class DovrinNovaDial : public e2e::DovrinSite {};

TEST_F(DovrinNovaDial, PostedOnNumber2EveryLineLongerThanTenCarriesOne) {
    settings("NOVA", HostKind::kNovaDeposit, nova_lines('0'));
    modemsim::NumberBehaviour busy;
    busy.outcome = DialOutcome::kBusy;
    sim.set_number(kNumber1, busy);
    sim.set_scenario(nova_code("GBOK"));
    ASSERT_EQ(run_dovrin(), 0) << dovrin_output();
    EXPECT_EQ(log_lines(), std::vector<std::string>{
                               "DEPOSIT OK     0042     3      12.50 ************ GBOK BATCH ACCEPTED"});
    const std::vector<modemsim::CallRecord> calls = sim.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].number, kNumber1);
    EXPECT_EQ(calls[1].number, kNumber2);
    EXPECT_EQ(frames_received(), frames_of(nova_lines('1'), true));
    const std::string dialled_on_2 = file_of(nova_lines('1'));
    EXPECT_EQ(read_file(site.path() / "C/Pos/Credit.Dat"), dialled_on_2);
    EXPECT_EQ(read_file(site.path() / kArchive), dialled_on_2);
}

// Killed once it acknowledged the host's answer to the batch's last message: the host has the
// batch, and the rerun of the same file must not post it again (4, duplicate deposit).
struct KilledCase {
    const char* what;
    std::string service;
    HostKind kind;
    std::vector<std::string> lines;
    HostScenario scenario;
    bool blocks;  // lines but the last end with ETB
    int answers;  // the host's answers up to the last message's
};

class DovrinKilledAfterTheLastAnswer : public e2e::DovrinSite, public ::testing::WithParamInterface<KilledCase> {};

TEST_P(DovrinKilledAfterTheLastAnswer, TheRerunPostsNothing) {
    const KilledCase& c = GetParam();
    settings(c.service, c.kind, c.lines);
    sim.set_scenario(c.scenario);
    const int code = run_dovrin_killed_when([&] { return answers_acknowledged(c.answers); });
    ASSERT_TRUE(code == 128 + SIGKILL || code == 0) << code;
    EXPECT_EQ(run_dovrin(), 4) << dovrin_output();
    EXPECT_EQ(times_received(frames_of(c.lines, c.blocks).back()), 1);
    EXPECT_EQ(read_file(site.path() / kArchive), deposit);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DovrinKilledAfterTheLastAnswer,
                         ::testing::Values(KilledCase{"Ndc", "NDC", HostKind::kNdcDeposit, kNdcLines,
                                                      batch_number("0042"), false, 3},
                                           KilledCase{"Nova", "NOVA", HostKind::kNovaDeposit, nova_lines('0'),
                                                      nova_code("GBOK"), true, 1}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace pos::batch::dovrin_ces_ndc_nova
