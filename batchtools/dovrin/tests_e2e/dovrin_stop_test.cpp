// Dovrin asked to end (SIGTERM, as the operator's window closed early) while it posts: the
// posting thread is stopped and its result, mapped as usual, is the exit code. The modem
// simulator serves the site's "COM6" to the program, with the VisaNet deposit host behind both
// numbers; each run is stopped at a moment the simulator shows, never after a fixed pause.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "batchtools/dovrin/tests/dovrin_test_settings.h"
#include "batchtools/tests_e2e/dovrin_site.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::batch {
namespace dovrin_stop_test {

namespace fs = std::filesystem;
using dovrin_test::kNumber1;
using dovrin_test::kNumber2;
using modemsim::DialOutcome;
using modemsim::HostKind;
using modemsim::HostScenario;
using Lines = std::vector<std::string>;

constexpr char kFakeTime[] = "2005-03-21 10:00:00";
constexpr char kStampDate[] = "03-21-05 ";
// Generous for a loaded machine; the thread's own stop limit is 120 s.
constexpr int kReadyLimitMs = 60000;
constexpr int kExitLimitMs = 60000;

struct StopRow {
    const char* what;
    DialOutcome dial;
    HostScenario scenario;
    // When the signal goes: the simulator shows the program where it should be.
    std::function<bool(modemsim::ModemSim&)> ready;
    int code;
    Lines lines;  // after their stamps
    std::size_t calls;
};

// Rows are named by what they try, in test output and in CTest's list.
void PrintTo(const StopRow& row, std::ostream* os) {
    *os << row.what;
}

HostScenario LateEnq() {
    // Inside the three waits of 10 s the terminal gives it: left alone the batch would be posted.
    // Late enough that the stop, however slow the machine, comes first.
    HostScenario s;
    s.enq_delay_ms = 25000;
    return s;
}

const StopRow kRows[] = {
    // Left alone: 20 s for a result on #1, then #2 dialled for 20 s more.
    {"WhileDialling",
     DialOutcome::kSilent,
     HostScenario{},
     [](modemsim::ModemSim& sim) { return !sim.calls().empty(); },
     2,
     {"ERROR          ****     0       0.00 ************ Modem Timed Out"},
     1},
    {"WhileWaitingForTheHost",
     DialOutcome::kAnswer,
     LateEnq(),
     dovrin_test::ConnectLineTaken{},
     2,
     {"DEPOSIT FAILED 0042     4      12.34 ************ 0 of 4 Records Sent"},
     1},
};

class DovrinStop : public e2e::DovrinSite, public ::testing::WithParamInterface<StopRow> {
  protected:
    void SetUp() override {
        DovrinSite::SetUp();
        if (HasFatalFailure()) return;
        settings_with_file("VISA Net", HostKind::kVisaNetDeposit, dovrin_test::kVisaNetBatch42, "42");
    }
};

TEST_P(DovrinStop, TheThreadIsStoppedAndItsResultIsTheCode) {
    const StopRow& r = GetParam();
    modemsim::NumberBehaviour dial;
    dial.outcome = r.dial;
    sim.set_number(kNumber1, dial);
    sim.set_number(kNumber2, dial);
    sim.set_scenario(r.scenario);

    testsupport::SpawnedProgram program;
    ASSERT_TRUE(
        program.start(testsupport::built_path("batchtools/dovrin/Dovrin"), dovrin_options(kFakeTime)));
    auto ready = r.ready;  // a row's own copy: its looks start from none
    ASSERT_TRUE(sim.wait_until([&] { return ready(sim); }, kReadyLimitMs));
    program.signal(SIGTERM);

    EXPECT_EQ(program.wait_exit(kExitLimitMs), r.code);
    EXPECT_EQ(log_lines(kStampDate), r.lines);
    const auto calls = sim.calls();
    EXPECT_EQ(calls.size(), r.calls) << "nothing dialled after the stop";
    for (const auto& call : calls) EXPECT_TRUE(call.requests.empty()) << "nothing sent";
    EXPECT_TRUE(fs::is_empty(site.path() / "C/Pos/Deposits")) << "no archive, whole or in part";
    EXPECT_EQ(next_batch(), "42");
}

INSTANTIATE_TEST_SUITE_P(Dovrin, DovrinStop, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace dovrin_stop_test
}  // namespace pos::batch
