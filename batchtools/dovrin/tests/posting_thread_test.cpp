// The posting thread on real (pseudo-terminal) modems: the modem simulator plays the main modem
// "COM6" and the backup "COM7", each with the VisaNet deposit host behind both numbers. Where no
// modem answers, the modem's second is short, so the 10 s of port tries pass quickly; where a
// modem or the host answers, the program's own second stands, so that an answer is awaited as
// long as the program awaits it, however slow the machine.
//
// Result lines are written out from the result log's layout: the stamp of 21 March 2005 10:00:00,
// the kind in 14 columns, the batch number in four digits ("****" for none), the count in five,
// the amount in ten with its point, the identifier right-aligned in twelve (asterisks for none),
// then the message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "batchtools/dovrin/dovrin_doc.h"
#include "batchtools/dovrin/dovrin_job.h"
#include "batchtools/dovrin/post_credit_batch_thread.h"
#include "batchtools/dovrin/tests/dovrin_test_settings.h"
#include "platform/clock.h"
#include "platform/named_event.h"
#include "platform/registry.h"
#include "platform/serial_names.h"
#include "platform/testsupport/temp_site.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::batch {
namespace posting_thread_test {

namespace fs = std::filesystem;
using dovrin_test::CrLfLines;
using dovrin_test::kNumber1;
using dovrin_test::kNumber2;
using dovrin_test::Values;
using modemsim::DialOutcome;
using modemsim::HostKind;
using modemsim::HostScenario;
using Lines = std::vector<std::string>;

const std::string& kKey = dovrin_test::kCreditKey;
// 10 modem seconds of port tries are half a second.
constexpr std::int64_t kMsPerModemSecond = 50;
constexpr std::int64_t kRealSecond = 1000;

constexpr std::size_t kTraceStampWidth = 19;
constexpr char kStamp[] = "03-21-05 10:00:00 ";
const std::string kError = std::string(kStamp) + "ERROR          ****     0       0.00 ************ ";
// Batch 42, four transactions, 12.34, the answer's code "GB" as the identifier, its text.
const std::string kPosted =
    std::string(kStamp) + "DEPOSIT OK     0042     4      12.34           GB GOOD BATCH";

const std::string& kDeposit = dovrin_test::kVisaNetBatch42;

class PostingOnModems : public ::testing::Test {
  protected:
    void SetUp() override {
        site.mkdir("C/Pos/Deposits");
        site.write("C/Pos/Credit.Dat", kDeposit);
        for (modemsim::ModemSim* sim : {&main_sim, &backup_sim}) {
            ASSERT_TRUE(sim->start_in_process()) << sim->error();
            sim->set_host(kNumber1, HostKind::kVisaNetDeposit);
            sim->set_host(kNumber2, HostKind::kVisaNetDeposit);
        }
    }

    // The VisaNet settings with `backup` as "Deposit Device Backup" (none when empty).
    void Configure(const std::string& backup) {
        Values main = {{"Service", "VISA Net"},
                       {"Deposit Device", "COM6"},
                       {"Deposit Phone Nbr #1", kNumber1},
                       {"Deposit Phone Nbr #2", kNumber2},
                       {"Next Batch Nbr", "42"},
                       {"Log Transactions", "YES"}};
        if (!backup.empty()) main.emplace_back("Deposit Device Backup", backup);
        ASSERT_TRUE(reg.replace_values(kKey, main));
        ASSERT_TRUE(reg.replace_values(dovrin_test::kDepositModemKey, dovrin_test::kSimulatorModem));
        ASSERT_TRUE(
            reg.replace_values(kKey + "\\Deposit Backup Modem Settings", dovrin_test::kSimulatorModem));
    }

    static void Dialling(modemsim::ModemSim& sim, DialOutcome outcome) {
        modemsim::NumberBehaviour b;
        b.outcome = outcome;
        sim.set_number(kNumber1, b);
        sim.set_number(kNumber2, b);
    }

    int RunJob(std::int64_t ms_per_second) {
        job.remote_host.candidates = [] { return std::vector<pid_t>{}; };
        job.modem_timing.ms_per_second = ms_per_second;
        return job.RunJob({"C:\\Pos\\Credit.Dat"}, reg, clock);
    }

    Lines CmnLog() const { return CrLfLines(site.read("C/Pos/Cmn.Log")); }
    // The trace's messages after their stamps ("03/21/05 10:00:00  ").
    Lines TraceMessages() const {
        Lines messages;
        for (const std::string& line : CrLfLines(site.read("C/Pos/Dovrin.Log")))
            messages.push_back(line.size() > kTraceStampWidth ? line.substr(kTraceStampWidth) : "");
        return messages;
    }
    std::string NextBatch() { return reg.read_string(kKey, "Next Batch Nbr").value_or(""); }
    fs::path Archive() const { return site.path() / "C/Pos/Deposits/C050321.001"; }

    static std::size_t Count(const std::vector<std::string>& commands, const std::string& command) {
        std::size_t n = 0;
        for (const auto& c : commands) n += c == command;
        return n;
    }
    // The frames the host took on `sim`'s calls.
    static std::size_t FramesTaken(modemsim::ModemSim& sim) {
        std::size_t n = 0;
        for (const auto& call : sim.calls()) n += call.requests.size();
        return n;
    }

    testsupport::TempSiteRoot site;
    platform::Registry reg{site.path() / "registry"};
    platform::FixedClock clock{platform::make_local_time(2005, 3, 21, 10, 0, 0)};
    modemsim::ModemSim main_sim{"COM6"};
    modemsim::ModemSim backup_sim{"COM7"};
    DovrinJob job;
};

struct PortRow {
    const char* what;
    std::string backup;  // "Deposit Device Backup"; "COM8" names no device at all
    bool main_answers;   // the main modem answers "AT"
    DialOutcome main_dial;
    DialOutcome backup_dial;
    int code;
    Lines lines;
    std::vector<std::string> main_results;  // the main modem's dial results, call by call
    std::vector<std::string> backup_results;
    // "AT" sent to the modems: a main modem that never answers is asked once a (modem) second
    // for ten seconds, not once.
    std::size_t at_sent_at_least;
};

// Rows are named by what they try, in test output and in CTest's list.
void PrintTo(const PortRow& row, std::ostream* os) {
    *os << row.what;
}

class PortsAndDials : public PostingOnModems, public ::testing::WithParamInterface<PortRow> {};

const PortRow kPortRows[] = {
    {"MainNeverAnswersBackupPosts",
     "COM7",
     false,
     DialOutcome::kAnswer,
     DialOutcome::kAnswer,
     0,
     {kPosted},
     {},
     {"CONNECT 2400"},
     3},
    {"NoModemAnswersWithoutBackup",
     "",
     false,
     DialOutcome::kAnswer,
     DialOutcome::kAnswer,
     1,
     {kError + "COM6, No Modem Response"},
     {},
     {},
     2},
    {"BackupSameAsMainIsNotTried",
     "COM6",
     false,
     DialOutcome::kAnswer,
     DialOutcome::kAnswer,
     1,
     {kError + "COM6, No Modem Response"},
     {},
     {},
     2},
    {"BackupNoneIsNotTried",
     "NONE",
     false,
     DialOutcome::kAnswer,
     DialOutcome::kAnswer,
     1,
     {kError + "COM6, No Modem Response"},
     {},
     {},
     2},
    {"BackupDeviceMissingGivesItsText",
     "COM8",
     false,
     DialOutcome::kAnswer,
     DialOutcome::kAnswer,
     1,
     {kError + "Could Not Create COM8 Er: 2"},
     {},
     {},
     2},
    // A modem fault on the main modem leaves number #2 to the backup modem.
    {"DialErrorOnMainBackupPosts",
     "COM7",
     true,
     DialOutcome::kError,
     DialOutcome::kAnswer,
     0,
     {kPosted},
     {"ERROR"},
     {"CONNECT 2400"},
     2},
    {"DialFailsOnBothModems",
     "COM7",
     true,
     DialOutcome::kError,
     DialOutcome::kNoDialtone,
     2,
     {kError + "No Dial Tone"},
     {"ERROR"},
     {"NO DIALTONE"},
     2},
    {"DialFailsWithoutBackup",
     "",
     true,
     DialOutcome::kNoDialtone,
     DialOutcome::kAnswer,
     2,
     {kError + "No Dial Tone"},
     {"NO DIALTONE"},
     {},
     1},
};

std::vector<std::string> DialResults(modemsim::ModemSim& sim) {
    std::vector<std::string> results;
    for (const auto& call : sim.calls()) results.push_back(call.result);
    return results;
}

TEST_P(PortsAndDials, ExitCodeResultLineAndCalls) {
    const PortRow& r = GetParam();
    Configure(r.backup);
    platform::Registry::machine().write_string(platform::kPortsKey, "COM8",
                                               (site.path() / "no-such-device").string());
    main_sim.set_present(r.main_answers);
    Dialling(main_sim, r.main_dial);
    Dialling(backup_sim, r.backup_dial);

    // A row where a modem answers waits for it, and for the host, on the program's own second.
    const bool answered = r.main_answers || !r.backup_results.empty();
    EXPECT_EQ(RunJob(answered ? kRealSecond : kMsPerModemSecond), r.code);
    EXPECT_EQ(CmnLog(), r.lines);
    EXPECT_EQ(DialResults(main_sim), r.main_results);
    EXPECT_EQ(DialResults(backup_sim), r.backup_results);
    EXPECT_GE(Count(TraceMessages(), "SND: |AT<CR>|"), r.at_sent_at_least);
    EXPECT_EQ(fs::exists(Archive()), r.code == 0);
    EXPECT_EQ(NextBatch(), r.code == 0 ? "43" : "42");
}

INSTANTIATE_TEST_SUITE_P(Dovrin, PortsAndDials, ::testing::ValuesIn(kPortRows),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(PostingOnModems, AnAcceptedDepositIsHungUpReleasedAndArchived) {
    Configure("");
    CDovrinDoc doc(reg, clock, "");
    std::string error;
    ASSERT_TRUE(doc.config.ReadRegistry(reg, error)) << error;
    doc.config.deposit_file_name = "C:\\Pos\\Credit.Dat";
    CPostCreditBatchThread thread;
    thread.modem().set_timing(cr::ModemTiming{kRealSecond});
    ASSERT_NE(thread.Start(&doc), nullptr);
    while (thread.IsRunning()) thread.GetThreadHandle()->wait(1000);

    EXPECT_EQ(thread.result(), 0);
    EXPECT_EQ(thread.requested_exit_code(), -1);
    EXPECT_EQ(CmnLog(), Lines{kPosted});
    const auto calls = main_sim.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].connected);
    EXPECT_EQ(calls[0].requests.size(), 4u);
    EXPECT_TRUE(calls[0].ended) << "hung up";
    EXPECT_FALSE(main_sim.carrier());
    // The port is closed and the modem given back while the thread object still lives: another
    // program taking COM6 now is its first owner.
    EXPECT_EQ(thread.modem().IsOpen(), 0);
    platform::NamedEvent owner;
    bool existed = true;
    ASSERT_TRUE(owner.create("TKV_ACQUIRE_MODEM_COM6", true, false, &existed));
    EXPECT_FALSE(existed);

    EXPECT_EQ(testsupport::read_file(Archive()), kDeposit);
    struct stat st {};
    ASSERT_EQ(::stat(Archive().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(NextBatch(), "43");
}

TEST_F(PostingOnModems, ABatchNumberThatCannotBeStoredEndsWithOneButIsArchived) {
    Configure("");
    // Readers need no lock; every writer does, and cannot take it: the lock file is a folder.
    fs::remove(reg.folder() / "HKLM.lock");
    fs::create_directory(reg.folder() / "HKLM.lock");

    EXPECT_EQ(RunJob(kRealSecond), 1);
    EXPECT_EQ(CmnLog(), (Lines{kPosted, kError + "Registery Read Error-Next Batch Number"}));
    EXPECT_EQ(testsupport::read_file(Archive()), kDeposit);
    EXPECT_EQ(NextBatch(), "42");
}

// The program asked to end while the host has not yet asked for the first block: the thread is
// stopped, nothing is sent, nothing archived. Left alone, the host's late ENQ (25 s, inside the
// three waits of 10 s the terminal gives it) would have had the batch posted; the stop comes
// first however slow the machine.
TEST_F(PostingOnModems, AStopWhileWaitingForTheHostEndsThePostingUnsent) {
    Configure("");
    HostScenario late;
    late.enq_delay_ms = 25000;
    main_sim.set_scenario(late);
    dovrin_test::ConnectLineTaken connect_taken;
    job.stop_requested = [this, &connect_taken] { return connect_taken(main_sim); };
    job.remote_host.candidates = [] { return std::vector<pid_t>{}; };
    // The real second, so that the ENQ falls inside the terminal's wait.
    const int code = job.RunJob({"C:\\Pos\\Credit.Dat"}, reg, clock);

    EXPECT_EQ(code, 2);
    EXPECT_EQ(CmnLog(), Lines{std::string(kStamp) +
                              "DEPOSIT FAILED 0042     4      12.34 ************ 0 of 4 Records Sent"});
    EXPECT_EQ(FramesTaken(main_sim), 0u);
    EXPECT_FALSE(fs::exists(Archive()));
    EXPECT_EQ(NextBatch(), "42");
}

}  // namespace posting_thread_test
}  // namespace pos::batch
