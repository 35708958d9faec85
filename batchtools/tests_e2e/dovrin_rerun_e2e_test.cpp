// A CES deposit of four charges posted by the real Dovrin against the modem simulator's CES
// deposit host, the first run ended at a point of its posting (killed once an event shows it got
// there) or broken by the line, then run again as the operator reruns the script. Whatever point
// the first run reached, the host takes the batch once: a rerun after the host's acceptance was
// read finds the batch in the archive and ends with 4 (duplicate deposit); a rerun after the host
// cannot have taken it posts it; a rerun after the trailer went and its answer never came says
// the outcome is unknown (6) and dials nothing, and the operator's -REPOST then posts it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batchtools/tests_e2e/dovrin_site.h"
#include "tools/modemsim/modem_sim.h"

// A namespace of its own: the end-to-end sources are compiled together and share helper names.
namespace pos::batch::dovrin_rerun {
namespace {

namespace fs = std::filesystem;
using e2e::framed;
using e2e::kArchive;
using modemsim::CarrierDrop;
using modemsim::HostKind;
using modemsim::HostScenario;
using testsupport::read_file;

const std::string kFs = "\x1c";

// The header, four charges of 12.50 and the trailer: 4 transactions, 5000 in cents.
const std::string kHeader = e2e::kCesHeader;
std::string charge(char n) { return e2e::ces_charge_1250(n); }
const std::string kTrailer = "B.99" + kFs + "@@A`" + kFs + "99" + kFs + "4" + kFs + "5000";
const std::vector<std::string> kLines = {kHeader, charge('1'), charge('2'), charge('3'), charge('4'), kTrailer};
constexpr int kTrailerMessage = 6;

const char kDuplicateLine[] = "DEPOSIT FAILED ****     4      50.00 ************ Duplicate Amt In: C250314.001";
const char kAcceptedLine[] = "DEPOSIT OK     ****     4      50.00 ************ OK BATCH ACCEPTED";
const char kUnknownLine[] =
    "DEPOSIT FAILED ****     4      50.00 ************ outcome unknown: ask the processor before posting again";

// Where the first run is killed (SIGKILL), each reached by what the run left behind.
enum class KillAt {
    kNone,                       // the run ends by itself
    kTrailerAnswerAcknowledged,  // the host has the program's ACK of its answer to the trailer
    kResultLogged,               // "Cmn.Log" tells of the accepted deposit
    kLineHungUp,                 // the host's call has ended
    kArchived,                   // the archive holds the deposit
};

HostScenario carrier_lost_after(int message) {
    HostScenario s;
    s.drop = CarrierDrop::kAfterRequest;
    s.fault_message = message;
    return s;
}

HostScenario refused_at(int message) {
    HostScenario s;
    s.refuse_code = "NG";
    s.fault_message = message;
    return s;
}

struct RerunCase {
    const char* what;
    HostScenario first_call;
    KillAt kill_at;
    int rerun_exit;
    int trailers_received;  // over all runs
    int acceptances;        // the host's "BATCH ACCEPTED" answers over all runs
};

const std::vector<RerunCase> kCases = {
    {"KilledOnceTheTrailersAnswerWasAcknowledged", HostScenario{}, KillAt::kTrailerAnswerAcknowledged, 4, 1, 1},
    {"KilledOnceTheResultWasLogged", HostScenario{}, KillAt::kResultLogged, 4, 1, 1},
    {"KilledOnceTheLineWasHungUp", HostScenario{}, KillAt::kLineHungUp, 4, 1, 1},
    // The archive copy is made once the host's acceptance was read.
    {"KilledOnceArchived", HostScenario{}, KillAt::kArchived, 4, 1, 1},
    // The trailer reached the host, its answer never came: the batch may have been taken. The
    // operator learns from the processor that it was not, and posts it again.
    {"CarrierLostOnceTheTrailerCame", carrier_lost_after(kTrailerMessage), KillAt::kNone, 6, 2, 1},
    // The host cannot have taken a batch whose trailer it never got, nor one it refused.
    {"CarrierLostBeforeTheTrailer", carrier_lost_after(3), KillAt::kNone, 0, 1, 1},
    {"TrailerRefused", refused_at(kTrailerMessage), KillAt::kNone, 0, 2, 1},
};

class DovrinRerun : public e2e::DovrinSite, public ::testing::WithParamInterface<RerunCase> {
  protected:
    bool reached(KillAt at) {
        switch (at) {
            case KillAt::kTrailerAnswerAcknowledged:
                return answers_acknowledged(kTrailerMessage);
            case KillAt::kResultLogged:
                return read_file(site.path() / "C/Pos/Cmn.Log").find("OK BATCH ACCEPTED") != std::string::npos;
            case KillAt::kLineHungUp: {
                const std::vector<modemsim::CallRecord> calls = sim.calls();
                return !calls.empty() && calls.back().connected && calls.back().ended;
            }
            case KillAt::kArchived:
                return fs::exists(site.path() / kArchive);
            case KillAt::kNone:
                break;
        }
        return true;
    }

    int count_acceptances() {
        int n = 0;
        for (const auto& call : sim.calls())
            for (std::size_t at = call.sent.find("BATCH ACCEPTED"); at != std::string::npos;
                 at = call.sent.find("BATCH ACCEPTED", at + 1))
                ++n;
        return n;
    }

    std::vector<std::string> archived_names() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(site.path() / "C/Pos/Deposits"))
            if (entry.path().filename().string().rfind("C250314.", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_P(DovrinRerun, TheHostTakesTheBatchOnce) {
    const RerunCase& c = GetParam();
    settings("CES", HostKind::kCesDeposit, kLines);
    sim.set_scenario(c.first_call);

    if (c.kill_at != KillAt::kNone) {
        // A run past its last step may have ended by itself before the signal came.
        const int code = run_dovrin_killed_when([&] { return reached(c.kill_at); });
        ASSERT_TRUE(code == 128 + SIGKILL || code == 0) << code;
    } else {
        const int code = run_dovrin();
        ASSERT_NE(code, -1);
        EXPECT_NE(code, 0) << dovrin_output();
    }
    const std::vector<std::string> first_log = log_lines();
    if (c.kill_at == KillAt::kNone && c.rerun_exit == 6) {
        // The run that could not learn the outcome says so itself.
        ASSERT_FALSE(first_log.empty());
        EXPECT_NE(first_log.back().find("ERROR"), std::string::npos) << first_log.back();
        EXPECT_NE(first_log.back().find("outcome unknown: ask the processor before posting again"),
                  std::string::npos)
            << first_log.back();
    }

    sim.set_scenario(HostScenario{});
    const std::size_t calls_before = sim.calls().size();
    EXPECT_EQ(run_dovrin(), c.rerun_exit) << dovrin_output();
    std::vector<std::string> lines = log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.rerun_exit == 4 ? kDuplicateLine : c.rerun_exit == 6 ? kUnknownLine : kAcceptedLine);
    if (c.rerun_exit == 6) {
        EXPECT_EQ(sim.calls().size(), calls_before);
        EXPECT_EQ(run_dovrin({"-REPOST"}), 0) << dovrin_output();
        lines = log_lines();
        EXPECT_EQ(lines.back(), kAcceptedLine);
    }
    EXPECT_EQ(times_received(framed(kTrailer, e2e::kEtx)), c.trailers_received);
    EXPECT_EQ(count_acceptances(), c.acceptances);
    // One archive copy of the deposit, whichever run made it.
    EXPECT_EQ(archived_names(), std::vector<std::string>{"C250314.001"});
    EXPECT_EQ(read_file(site.path() / kArchive), deposit);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, DovrinRerun, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace pos::batch::dovrin_rerun
