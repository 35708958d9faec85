// Dovrin posting a deposit file to the modem simulator's VisaNet and Paymentech deposit hosts, as
// the operator's script runs it (dovrin_site.h): its exit code, the frames the host received, the
// result log's lines after their stamps, the archive copy and "Next Batch Nbr".
//
// Expected lines follow the result log's layout: the kind word in 14 columns, the batch number
// in four digits ("****" for none), the transaction count in five columns, the amount in ten
// with its point, the identifier in twelve (asterisks for none), then the message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "batchtools/dovrin/dovrin_job.h"
#include "batchtools/tests_e2e/dovrin_site.h"
#include "platform/clock.h"
#include "platform/named_event.h"
#include "platform/registry.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::batch {
namespace {

namespace fs = std::filesystem;
using modemsim::CarrierDrop;
using modemsim::DialOutcome;
using modemsim::HostKind;
using modemsim::HostScenario;
using testsupport::read_file;

using e2e::ack_after_ack;
using e2e::frames_of;
using e2e::kArchive;
using e2e::kNumber1;
using e2e::kNumber2;

// A VisaNet batch of four records: "H@@@@" and "T@@@@" at positions 5-9 with STX at 0; the
// trailer's batch number 123 at 14-16, transaction count 4 at 17-25, 25.00 in cents at 58-73.
const std::vector<std::string> kVsnLines = {
    "K1.ZH@@@@DEMO DINER HEADER",
    "K1.ZD@@@@DETAIL 0001",
    "K1.ZD@@@@DETAIL 0002",
    "K1.ZT@@@@    123000000004" + std::string(32, ' ') + "0000000000002500",
};

// A Paymentech batch: header 1 (type "51" at 36-37, batch 000123 at 38-43, one transaction at
// 48-53, 25.00 at 54-63), header 2 ("54"), one detail record, the 17-character trailer ("55" at
// 16-17).
std::string pmt_record(const std::string& type, const std::string& tail) {
    std::string r = "PMTDEMO" + std::string(28, ' ') + type + tail;
    r.resize(96, ' ');
    return r;
}
const std::vector<std::string> kPmtLines = {
    pmt_record("51", std::string("000123") + "    " + "000001" + "0000025.00"),
    pmt_record("54", "DEMO DINER"),
    pmt_record("60", "DETAIL 0001"),
    "000000000000001" + std::string("55"),
};

const std::string kGoodBatch = "DEPOSIT OK     0123     4      25.00           GB GOOD BATCH";

class DovrinPosting : public e2e::DovrinSite {};

TEST_F(DovrinPosting, VisaNetGoodBatchSentByteForByteArchivedAndTheBatchNumberAdvanced) {
    settings("VISA Net", HostKind::kVisaNetDeposit, kVsnLines);
    ASSERT_EQ(run_dovrin(), 0) << read_file(site.path() / "dovrin.out");
    EXPECT_EQ(frames_received(), frames_of(kVsnLines, true));
    EXPECT_EQ(log_lines(), std::vector<std::string>{kGoodBatch});
    const std::vector<modemsim::CallRecord> calls = sim.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].number, kNumber1);
    EXPECT_TRUE(calls[0].terminal_sent_dle_eot);
    const fs::path archive = site.path() / kArchive;
    EXPECT_EQ(read_file(archive), deposit);
    struct stat st {};
    ASSERT_EQ(::stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(next_batch(), "124");
}

struct AnswerCase {
    const char* what;
    std::string service;
    HostKind kind;
    HostScenario scenario;
    int exit_code;
    std::string line;
    std::string next_batch;
    bool archived;
};

HostScenario vsn_code(const std::string& code) {
    HostScenario s;
    s.deposit_code = code;
    return s;
}

HostScenario pmt_answers(const std::string& header, const std::string& trailer) {
    HostScenario s;
    s.header_answer = header;
    s.trailer_answer = trailer;
    return s;
}

const std::vector<AnswerCase> kAnswerCases = {
    {"VisaNetDuplicateBatch", "VISA Net", HostKind::kVisaNetDeposit, vsn_code("QD"), 3,
     "DEPOSIT FAILED 0123     4      25.00           QD DUPLICATE BATCH Duplicate Batch Nbr", "123", false},
    {"PaymentechAccepted", "Paymentech", HostKind::kPaymentechDeposit, HostScenario{}, 0,
     "DEPOSIT OK     0123     1      25.00 ************ A 100 <OK BATCH ACCEPTED>", "124", true},
    {"PaymentechDuplicateAmount", "Paymentech", HostKind::kPaymentechDeposit, pmt_answers("A901", "E903"), 4,
     "DEPOSIT FAILED 0123     1      25.00 ************ E 903 <DUP AMOUNT> (Duplicate Amount)", "123", false},
    // The host's EOT in place of the ENQ for the second record counts that record as sent.
    {"PaymentechNoHeaderAnswer", "Paymentech", HostKind::kPaymentechDeposit, pmt_answers("", "A100"), 2,
     "DEPOSIT FAILED 0123     1      25.00 ************ 2 of 4 Records Sent", "123", false},
};

class DovrinAnswers : public DovrinPosting, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DovrinAnswers, ExitCodeLineAndBatchNumber) {
    const AnswerCase& c = GetParam();
    settings(c.service, c.kind, c.kind == HostKind::kVisaNetDeposit ? kVsnLines : kPmtLines);
    sim.set_scenario(c.scenario);
    EXPECT_EQ(run_dovrin(), c.exit_code) << read_file(site.path() / "dovrin.out");
    EXPECT_EQ(log_lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(next_batch(), c.next_batch);
    EXPECT_EQ(fs::exists(site.path() / kArchive), c.archived);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DovrinAnswers, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The faults of the line, on the VisaNet host (the one whose blocks alternate ACK and BEL).
struct LineCase {
    const char* what;
    HostScenario scenario;
    DialOutcome number1;
    DialOutcome number2;
    int exit_code;
    std::string line;
    std::vector<std::string> frames;  // the host's frames of all calls
    std::string host_sent = {};       // bytes the host sent in a row on a call, when given
    std::string host_got = {};        // bytes the host received in a row, when given
};

HostScenario at(HostScenario s, int message) {
    s.fault_message = message;
    return s;
}

std::vector<std::string> vsn_frames_with(std::vector<std::size_t> order) {
    const std::vector<std::string> all = frames_of(kVsnLines, true);
    std::vector<std::string> f;
    for (std::size_t i : order) f.push_back(all[i]);
    return f;
}

const std::vector<LineCase> kLineCases = {
    {"NakTwiceThenAck", HostScenario::nak(2), DialOutcome::kAnswer, DialOutcome::kAnswer, 0, kGoodBatch,
     vsn_frames_with({0, 0, 0, 1, 2, 3})},
    {"Dc2WhileWaitingForAck", HostScenario::keep_alive(100, 300), DialOutcome::kAnswer, DialOutcome::kAnswer,
     0, kGoodBatch, vsn_frames_with({0, 1, 2, 3})},
    {"BadCheckByteThenGood", HostScenario::bad_lrc(1), DialOutcome::kAnswer, DialOutcome::kAnswer, 0,
     kGoodBatch, vsn_frames_with({0, 1, 2, 3})},
    {"AckAfterAckIsASyncError", ack_after_ack(), DialOutcome::kAnswer, DialOutcome::kAnswer, 2,
     "DEPOSIT FAILED 0123     4      25.00 ************ 1 of 4 Records Sent", vsn_frames_with({0, 1})},
    {"NoCarrierMidBatch", at(HostScenario::carrier_drop(CarrierDrop::kAfterRequest), 3), DialOutcome::kAnswer,
     DialOutcome::kAnswer, 2, "DEPOSIT FAILED 0123     4      25.00 ************ 2 of 4 Records Sent",
     vsn_frames_with({0, 1, 2})},
    {"BusyOnNumber1PostedOnNumber2", HostScenario{}, DialOutcome::kBusy, DialOutcome::kAnswer, 0, kGoodBatch,
     vsn_frames_with({0, 1, 2, 3})},
    {"NoAnswer",
     HostScenario{},
     DialOutcome::kNoAnswer,
     DialOutcome::kNoAnswer,
     2,
     "ERROR          ****     0       0.00 ************ No Answer",
     {}},
};

class DovrinLineFaults : public DovrinPosting, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DovrinLineFaults, ExitCodeLineAndFrames) {
    const LineCase& c = GetParam();
    settings("VISA Net", HostKind::kVisaNetDeposit, kVsnLines);
    modemsim::NumberBehaviour one, two;
    one.outcome = c.number1;
    two.outcome = c.number2;
    sim.set_number(kNumber1, one);
    sim.set_number(kNumber2, two);
    sim.set_scenario(c.scenario);
    EXPECT_EQ(run_dovrin(), c.exit_code) << read_file(site.path() / "dovrin.out");
    EXPECT_EQ(log_lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(frames_received(), c.frames);
    std::string sent, got;
    for (const auto& call : sim.calls()) sent += call.sent, got += call.received;
    EXPECT_NE(sent.find(c.host_sent), std::string::npos);
    EXPECT_NE(got.find(c.host_got), std::string::npos);
    EXPECT_EQ(next_batch(), c.exit_code == 0 ? "124" : "123");
    EXPECT_EQ(fs::exists(site.path() / kArchive), c.exit_code == 0);
}

INSTANTIATE_TEST_SUITE_P(VisaNet, DovrinLineFaults, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The credit program's side of the hand-over, played here: it holds "TKV_ACQUIRE_MODEM_COM6"
// and gives the port up when "TKV_RELEASE_MODEM" is set.
TEST_F(DovrinPosting, TheModemHolderGivesItUpAndTheReleaseRequestIsWithdrawn) {
    settings("VISA Net", HostKind::kVisaNetDeposit, kVsnLines);
    platform::NamedEvent owner, release;
    ASSERT_TRUE(owner.create("TKV_ACQUIRE_MODEM_COM6", true, false));
    ASSERT_TRUE(release.create("TKV_RELEASE_MODEM", true, false));
    std::atomic<bool> released{false};
    std::atomic<bool> done{false};
    std::thread holder([&] {
        while (!done && !release.is_set()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            owner.close();
            released = true;
        }
    });
    const int code = run_dovrin();
    done = true;
    holder.join();
    EXPECT_EQ(code, 0) << read_file(site.path() / "dovrin.out");
    EXPECT_TRUE(released);
    EXPECT_FALSE(release.is_set());
    EXPECT_EQ(log_lines(), std::vector<std::string>{kGoodBatch});
    EXPECT_EQ(frames_received(), frames_of(kVsnLines, true));
}

// A holder that keeps the modem: the minute the program waits for it runs on a short modem second,
// which only the job offers (the program keeps the real second), so the job runs in this process.
TEST_F(DovrinPosting, AHolderThatKeepsTheModemEndsTheRunBeforeAnyDial) {
    settings("VISA Net", HostKind::kVisaNetDeposit, kVsnLines);
    platform::NamedEvent owner, release;
    ASSERT_TRUE(owner.create("TKV_ACQUIRE_MODEM_COM6", true, false));
    ASSERT_TRUE(release.create("TKV_RELEASE_MODEM", true, false));
    DovrinJob job;
    job.modem_timing.ms_per_second = 20;
    const platform::FixedClock clock(platform::make_local_time(2025, 3, 14, 10, 17, 0));
    platform::Registry reg = registry();
    EXPECT_EQ(job.RunJob({"C:\\Pos\\Credit.Dat"}, reg, clock), 1);
    EXPECT_EQ(log_lines(),
              std::vector<std::string>{"ERROR          ****     0       0.00 ************ Credit Auth "
                                       "would not release Modem: COM6"});
    EXPECT_TRUE(sim.calls().empty());
    EXPECT_FALSE(release.is_set());
    EXPECT_EQ(next_batch(), "123");
}

// Killed once it acknowledged the host's answer to the trailer: the host has the batch, and the
// rerun of the same file must not post it again (4, duplicate deposit; or 3 when "Next Batch Nbr"
// was stored before the kill).
class DovrinKilledAfterTheTrailersAnswer : public e2e::DovrinSite,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(DovrinKilledAfterTheTrailersAnswer, TheRerunPostsNothing) {
    const bool visanet = std::string(GetParam()) == "VISA Net";
    const std::vector<std::string>& lines = visanet ? kVsnLines : kPmtLines;
    settings(GetParam(), visanet ? HostKind::kVisaNetDeposit : HostKind::kPaymentechDeposit, lines);
    // VisaNet answers the trailer alone; Paymentech its header and its trailer.
    const int code = run_dovrin_killed_when([&] { return answers_acknowledged(visanet ? 1 : 2); });
    ASSERT_TRUE(code == 128 + SIGKILL || code == 0) << code;
    const int rerun = run_dovrin();
    EXPECT_TRUE(rerun == 4 || rerun == 3) << rerun << "\n" << dovrin_output();
    EXPECT_EQ(times_received(frames_of(lines, visanet).back()), 1);
    EXPECT_EQ(read_file(site.path() / kArchive), deposit);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DovrinKilledAfterTheTrailersAnswer, ::testing::Values("VISA Net", "Paymentech"),
                         [](const auto& info) { return std::string(info.param[0] == 'V' ? "VisaNet" : "Paymentech"); });

}  // namespace
}  // namespace pos::batch
