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

#include "platform/registry.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::batch {
namespace dovrin_stop_test {

namespace fs = std::filesystem;
using modemsim::DialOutcome;
using modemsim::HostKind;
using modemsim::HostScenario;
using Lines = std::vector<std::string>;

const std::string kKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
constexpr char kNumber1[] = "5550160";
constexpr char kNumber2[] = "5550161";
// Generous for a loaded machine; the thread's own stop limit is 120 s.
constexpr int kReadyLimitMs = 60000;
constexpr int kExitLimitMs = 60000;
constexpr std::size_t kStampWidth = 18;  // "03-21-05 10:00:00 "

// "H@@@@" and "T@@@@" at 4-8; the trailer's batch 042 at 13-15, count 4 at 16-24, 12.34 in cents
// at 57-72.
const std::string kDeposit =
    "K1.ZH@@@@DEMO DINER\r\n"
    "K1.ZD@@@@DETAIL 0001\r\n"
    "K1.ZD@@@@DETAIL 0002\r\n"
    "K1.ZT@@@@    042000000004" +
    std::string(32, ' ') + "0000000000001234\r\n";

struct StopRow {
    const char* what;
    DialOutcome dial;
    HostScenario scenario;
    // When the signal goes: the simulator's calls so far show the program where it should be.
    std::function<bool(const std::vector<modemsim::CallRecord>&)> ready;
    int code;
    Lines lines;  // after their stamps
    std::size_t calls;
};

// Rows are named by what they try, in test output and in CTest's list.
void PrintTo(const StopRow& row, std::ostream* os) {
    *os << row.what;
}

HostScenario LateEnq() {
    // Inside the 10 s the terminal waits for it: left alone the batch would be posted.
    HostScenario s;
    s.enq_delay_ms = 5000;
    return s;
}

const StopRow kRows[] = {
    // Left alone: 20 s for a result on #1, then #2 dialled for 20 s more.
    {"WhileDialling",
     DialOutcome::kSilent,
     HostScenario{},
     [](const auto& calls) { return !calls.empty(); },
     2,
     {"ERROR          ****     0       0.00 ************ Modem Timed Out"},
     1},
    {"WhileWaitingForTheHost",
     DialOutcome::kAnswer,
     LateEnq(),
     [](const auto& calls) { return !calls.empty() && calls[0].connected; },
     2,
     {"DEPOSIT FAILED 0042     4      12.34 ************ 0 of 4 Records Sent"},
     1},
};

class DovrinStop : public ::testing::TestWithParam<StopRow> {
  protected:
    void SetUp() override {
        site.mkdir("C/Pos/Deposits");
        site.write("C/Pos/Credit.Dat", kDeposit);
        platform::Registry reg(site.path() / "registry");
        ASSERT_TRUE(reg.replace_values(kKey, {{"Service", "VISA Net"},
                                              {"Deposit Device", "COM6"},
                                              {"Deposit Phone Nbr #1", kNumber1},
                                              {"Deposit Phone Nbr #2", kNumber2},
                                              {"Next Batch Nbr", "42"}}));
        ASSERT_TRUE(reg.replace_values(kKey + "\\Deposit Modem Settings",
                                       {{"Modem Type", "NONE"},
                                        {"Port Speed", "1200"},
                                        {"Data Length", "7"},
                                        {"Parity", "EVEN"},
                                        {"Stop Bits", "1"},
                                        {"Modem Init 1", "AT&F"},
                                        {"Modem Init 2", "ATE0Q0V0&C1&D2&M0&U2&N2"}}));
        ASSERT_TRUE(sim.start_for_site()) << sim.error();
        sim.set_host(kNumber1, HostKind::kVisaNetDeposit);
        sim.set_host(kNumber2, HostKind::kVisaNetDeposit);
    }
    void TearDown() override { sim.stop(); }

    Lines LogLines() const {
        Lines lines;
        const std::string text = site.read("C/Pos/Cmn.Log");
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::string line = text.substr(start, end - start);
            EXPECT_EQ(line.substr(0, 9), "03-21-05 ") << line;
            lines.push_back(line.size() > kStampWidth ? line.substr(kStampWidth) : line);
        }
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return lines;
    }

    testsupport::TempSiteRoot site;
    modemsim::ModemSim sim{"COM6"};
};

TEST_P(DovrinStop, TheThreadIsStoppedAndItsResultIsTheCode) {
    const StopRow& r = GetParam();
    modemsim::NumberBehaviour dial;
    dial.outcome = r.dial;
    sim.set_number(kNumber1, dial);
    sim.set_number(kNumber2, dial);
    sim.set_scenario(r.scenario);

    testsupport::SpawnedProgram program;
    testsupport::SpawnOptions o;
    o.args = {"C:\\Pos\\Credit.Dat"};
    o.env_extra = {"POS_ROOT=" + site.path().string(), "POS_FAKE_TIME=2005-03-21 10:00:00"};
    o.cwd = site.path() / "C/Pos";
    ASSERT_TRUE(program.start(testsupport::built_path("batchtools/dovrin/Dovrin"), o));
    ASSERT_TRUE(sim.wait_until([&] { return r.ready(sim.calls()); }, kReadyLimitMs));
    program.signal(SIGTERM);

    EXPECT_EQ(program.wait_exit(kExitLimitMs), r.code);
    EXPECT_EQ(LogLines(), r.lines);
    const auto calls = sim.calls();
    EXPECT_EQ(calls.size(), r.calls) << "nothing dialled after the stop";
    for (const auto& call : calls) EXPECT_TRUE(call.requests.empty()) << "nothing sent";
    EXPECT_TRUE(fs::is_empty(site.path() / "C/Pos/Deposits")) << "no archive, whole or in part";
    EXPECT_EQ(platform::Registry(site.path() / "registry").read_string(kKey, "Next Batch Nbr"), "42");
}

INSTANTIATE_TEST_SUITE_P(Dovrin, DovrinStop, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace dovrin_stop_test
}  // namespace pos::batch
