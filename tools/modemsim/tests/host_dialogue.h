// A table-driven dialogue with one processor's host behind the simulated modem: the terminal
// dials the number given to that host, then sends and reads bytes step by step, byte for byte.
// The platform clock stands at 15 December 2024, 14:30:45, so the hosts' answers carry the date
// "121524" and the time "143045" (NDC: "1430").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/clock.h"
#include "tools/modemsim/tests/modem_terminal.h"

namespace pos::modemsim::test {

namespace wire {
inline const std::string kEnq = "\x05", kAck = "\x06", kNak = "\x15", kEot = "\x04", kDc2 = "\x12",
                         kSyn = "\x16", kDleEot = "\x10\x04", kNoCarrier = "3\r";
}

// `text` with "|" written for FS and "~" for RS.
inline std::string fs_rs(std::string text) {
    for (char& c : text) {
        if (c == '|') c = '\x1c';
        if (c == '~') c = '\x1e';
    }
    return text;
}

// STX, the text ("|" for FS, "~" for RS), ETX and the check byte as worked out by hand: the low
// seven bits of every byte after STX through ETX, XORed.
inline std::string frame(const std::string& text, unsigned char check) {
    return "\x02" + fs_rs(text) + "\x03" + static_cast<char>(check);
}

struct HostStep {
    std::string send;
    std::string expect;  // read whole before the next step
    int quiet_ms = 0;    // then nothing more may come for this long
};

struct HostCase {
    const char* what;
    HostScenario scenario;
    std::vector<HostStep> steps;
    int requests;  // request frames the host kept
    int answers;   // answers the terminal acknowledged
    bool carrier;  // at the end
    bool dle_eot = false;
    // When given: every frame the host kept, in order, byte for byte.
    std::vector<std::string> kept = {};
};

// Stands the process clock still while the simulator runs.
class PinnedClock {
  public:
    PinnedClock() { platform::set_clock(&clock_); }
    ~PinnedClock() { platform::set_clock(nullptr); }

  private:
    platform::FixedClock clock_{platform::make_local_time(2024, 12, 15, 14, 30, 45)};
};

class HostDialogue : public ModemCaseFixture<HostCase> {
  protected:
    void TearDown() override {
        term.port.close();
        sim.stop();  // before the clock is given back
    }

    // The host of `kind` on number 5552000; every other number stays with CES.
    void run(HostKind kind) {
        const HostCase& c = std::get<1>(GetParam());
        sim.set_host("555-2000", kind);
        HostScenario s = c.scenario;
        s.enq_delay_ms = 10;
        sim.queue_scenario(s);
        ASSERT_EQ(term.exchange("ATE0V0\r", "ATE0V0\r0\r"), "ATE0V0\r0\r");
        ASSERT_EQ(term.exchange("ATDT5552000\r", "10\r"), "10\r");
        std::string sent_by_terminal;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const HostStep& step = c.steps[i];
            ASSERT_TRUE(term.send(step.send));
            sent_by_terminal += step.send;
            EXPECT_EQ(term.read(step.expect.size()), step.expect) << "step " << i;
            if (step.quiet_ms) {
                EXPECT_EQ(term.read_for(step.quiet_ms), "") << "step " << i;
            }
        }
        EXPECT_EQ(term.carrier(), c.carrier);
        const std::vector<CallRecord> calls = sim.calls();
        ASSERT_EQ(calls.size(), 1u);
        const CallRecord& call = calls[0];
        EXPECT_EQ(call.host, kind);
        if (c.carrier) {
            EXPECT_EQ(call.received, sent_by_terminal);
        }
        EXPECT_EQ(call.requests.size(), static_cast<std::size_t>(c.requests));
        EXPECT_EQ(call.answers_acknowledged, c.answers);
        EXPECT_EQ(call.terminal_sent_dle_eot, c.dle_eot);
        if (!c.kept.empty()) {
            EXPECT_EQ(call.requests, c.kept);
        }
    }

  private:
    PinnedClock pinned_;
};

// Each case runs on the lines kept in this process: the host does not depend on how the port
// keeps its lines (the CES table runs on both).
inline auto in_process(const std::vector<HostCase>& cases) {
    return ::testing::Combine(::testing::Values(Lines::kInProcess), ::testing::ValuesIn(cases));
}

inline std::string host_case_name(const ::testing::TestParamInfo<std::tuple<Lines, HostCase>>& info) {
    return std::get<1>(info.param).what;
}

}  // namespace pos::modemsim::test
