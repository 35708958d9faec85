// The modem's command side as the credit program's modem class drives it, through a real serial
// port: echo, numeric and verbal results, dialling, carrier detect and the ways a call ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "tools/modemsim/tests/modem_terminal.h"

namespace pos::modemsim::test {
namespace {

using HayesCommands = ModemFixture;

TEST_P(HayesCommands, EchoesAndAnswersVerballyUntilTheInitStringTurnsBothOff) {
    // Echo on and verbal results after AT&F: the command comes back, then CR LF "OK" CR LF.
    EXPECT_EQ(term.exchange("AT\r", "AT\r\r\nOK\r\n"), "AT\r\r\nOK\r\n");
    EXPECT_EQ(term.exchange("AT&F\r", "AT&F\r\r\nOK\r\n"), "AT&F\r\r\nOK\r\n");
    // The line that turns echo off is still echoed (it is read before it runs); its result is
    // numeric: "0" CR.
    const std::string init = "ATE0Q0V0&C1&D2&M0&U2&N\r";
    EXPECT_EQ(term.exchange(init, init + "0\r"), init + "0\r");
    EXPECT_EQ(term.exchange("AT\r", "0\r"), "0\r");
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"AT", "AT&F", "ATE0Q0V0&C1&D2&M0&U2&N", "AT"}));
}

TEST_P(HayesCommands, ARefusedCommandAndAnUnknownOneAreAnsweredError) {
    sim.fail_command("ATE0Q0");
    EXPECT_EQ(term.exchange("ATE0Q0V0&C1\r", "ATE0Q0V0&C1\r\r\nERROR\r\n"), "ATE0Q0V0&C1\r\r\nERROR\r\n");
    EXPECT_EQ(term.exchange("AT#\r", "AT#\r\r\nERROR\r\n"), "AT#\r\r\nERROR\r\n");
    EXPECT_FALSE(term.carrier());
}

TEST_P(HayesCommands, AModemThatIsOffAnswersNothing) {
    sim.set_present(false);
    ASSERT_TRUE(term.send("AT\r"));
    EXPECT_EQ(term.read_for(200), "");
    EXPECT_TRUE(sim.commands().empty());
    sim.set_present(true);
    EXPECT_EQ(term.exchange("AT\r", "AT\r\r\nOK\r\n"), "AT\r\r\nOK\r\n");
}

TEST_P(HayesCommands, AHeldDialResultComesOnlyOnceLetGo) {
    sim.hold_dial_results(true);
    ASSERT_EQ(term.exchange("ATE0\r", "ATE0\r\r\nOK\r\n"), "ATE0\r\r\nOK\r\n");
    ASSERT_TRUE(term.send("ATDT5551234\r"));
    ASSERT_TRUE(sim.wait_until([&] { return sim.calls().size() == 1; }));
    // Long past the dial's 20 ms, nothing has come and the line is not up.
    EXPECT_EQ(term.read_for(300), "");
    EXPECT_FALSE(sim.carrier());
    sim.hold_dial_results(false);
    EXPECT_EQ(term.read(16), "\r\nCONNECT 2400\r\n");
    EXPECT_TRUE(sim.wait_until([&] { return sim.carrier(); }));
    EXPECT_EQ(sim.calls()[0].result, "CONNECT 2400");
}

struct DialCase {
    const char* what;
    NumberBehaviour behaviour;
    const char* verbal;   // the result in V1, without CR LF around it; "" none
    const char* numeric;  // in V0, without its CR
    bool carrier;
};

class DialResults : public ModemCaseFixture<DialCase> {};

TEST_P(DialResults, EachNumberGivesItsResultAndCarrierOnlyOnConnect) {
    const DialCase& c = std::get<1>(GetParam());
    sim.set_number("555-1234", c.behaviour);
    ASSERT_EQ(term.exchange("ATE0\r", "ATE0\r\r\nOK\r\n"), "ATE0\r\r\nOK\r\n");
    const std::string verbal = *c.verbal ? std::string("\r\n") + c.verbal + "\r\n" : "";
    EXPECT_EQ(term.exchange("ATDT5551234\r", verbal), verbal);
    ASSERT_TRUE(
        sim.wait_until([&] { return sim.calls().size() == 1 && (sim.calls()[0].ended || sim.carrier()); }));
    EXPECT_EQ(term.carrier(), c.carrier);
    ASSERT_EQ(sim.calls().size(), 1u);
    EXPECT_EQ(sim.calls()[0].number, "5551234");
    EXPECT_EQ(sim.calls()[0].result, c.verbal);
    if (c.carrier) {
        term.port.set_dtr(false);
        ASSERT_TRUE(sim.wait_until([&] { return !sim.carrier(); }));
        term.port.set_dtr(true);
    }
    // The same in numbers.
    ASSERT_EQ(term.exchange("ATV0\r", "0\r"), "0\r");
    const std::string numeric = *c.numeric ? std::string(c.numeric) + "\r" : "";
    EXPECT_EQ(term.exchange("ATDT5551234\r", numeric), numeric);
    ASSERT_TRUE(
        sim.wait_until([&] { return sim.calls().size() == 2 && (sim.calls()[1].ended || sim.carrier()); }));
    EXPECT_EQ(term.carrier(), c.carrier);
    if (!*c.numeric) {
        EXPECT_EQ(term.read_for(100), "");
    }
}

NumberBehaviour gives(DialOutcome o, int speed = 2400) {
    NumberBehaviour b;
    b.outcome = o;
    b.connect_speed = speed;
    return b;
}

const DialCase kDialCases[] = {
    {"Connect2400", gives(DialOutcome::kAnswer), "CONNECT 2400", "10", true},
    {"Connect1200", gives(DialOutcome::kAnswer, 1200), "CONNECT 1200", "5", true},
    {"Connect", gives(DialOutcome::kAnswer, 0), "CONNECT", "1", true},
    {"Connect9600", gives(DialOutcome::kAnswer, 9600), "CONNECT 9600", "1", true},
    {"Busy", gives(DialOutcome::kBusy), "BUSY", "7", false},
    {"NoCarrier", gives(DialOutcome::kNoCarrier), "NO CARRIER", "3", false},
    {"NoAnswer", gives(DialOutcome::kNoAnswer), "NO ANSWER", "8", false},
    {"NoDialtone", gives(DialOutcome::kNoDialtone), "NO DIALTONE", "6", false},
    {"Error", gives(DialOutcome::kError), "ERROR", "4", false},
    {"Silent", gives(DialOutcome::kSilent), "", "", false},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, DialResults,
                         ::testing::Combine(::testing::Values(Lines::kInProcess, Lines::kSocket),
                                            ::testing::ValuesIn(kDialCases)),
                         [](const auto& info) {
                             return std::string(lines_name(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).what;
                         });

TEST_P(HayesCommands, ADtrDropHangsUpAndTheNextDialIsANewCall) {
    sim.set_scenario(HostScenario::no_enq());
    ASSERT_TRUE(connect());
    EXPECT_TRUE(term.carrier());
    EXPECT_TRUE(sim.dtr());
    term.port.set_dtr(false);
    EXPECT_FALSE(term.carrier());
    ASSERT_EQ(sim.calls().size(), 1u);
    EXPECT_EQ(sim.calls()[0].ended_by, "DTR");
    term.port.set_dtr(true);
    ASSERT_EQ(term.exchange("ATDT5559999\r", "10\r"), "10\r");
    ASSERT_EQ(sim.calls().size(), 2u);
    EXPECT_EQ(sim.calls()[1].number, "5559999");
    EXPECT_FALSE(sim.calls()[1].ended);
}

TEST_P(HayesCommands, TheEscapeKeepsTheCallAndAthHangsUp) {
    sim.set_scenario(HostScenario::no_enq());
    ASSERT_TRUE(connect());
    // "+++" then the CR the modem class sends after it: OK, call still up, the pluses not passed on.
    EXPECT_EQ(term.exchange("+++\r", "0\r"), "0\r");
    EXPECT_TRUE(term.carrier());
    EXPECT_EQ(term.exchange("AT\r", "0\r"), "0\r");
    EXPECT_EQ(term.exchange("ATH\r", "0\r"), "0\r");
    EXPECT_FALSE(term.carrier());
    ASSERT_EQ(sim.calls().size(), 1u);
    EXPECT_EQ(sim.calls()[0].ended_by, "ATH");
    EXPECT_EQ(sim.calls()[0].received, "");
}

TEST_P(HayesCommands, ALostLineSaysNoCarrierWithTheCarrierAlreadyDown) {
    sim.set_scenario(HostScenario::no_enq());
    ASSERT_TRUE(connect());
    sim.drop_carrier();
    EXPECT_EQ(term.read(2), "3\r");
    EXPECT_FALSE(term.carrier());
    EXPECT_EQ(sim.calls()[0].ended_by, "carrier drop");
}

INSTANTIATE_TEST_SUITE_P(Lines, HayesCommands, ::testing::Values(Lines::kInProcess, Lines::kSocket),
                         lines_param_name);

// Run for a site, the port's names are the simulator's while it runs and the site's after.
TEST(ModemSiteNaming, PortsNamesTheSimulatorWhileItRunsAndGetsTheSitesValuesBack) {
    testsupport::TempSiteRoot site;
    auto& reg = platform::Registry::machine();
    ASSERT_TRUE(reg.write_string("Ports", "COM6", "/dev/ttyS5"));
    {
        ModemSim sim("COM6");
        ASSERT_TRUE(sim.start_for_site()) << sim.error();
        EXPECT_EQ(reg.read_string("Ports", "COM6"), "run/modemsim-COM6.tty");
        EXPECT_EQ(reg.read_string("Ports", "COM6 Lines"), "run/modemsim-COM6.lines");
        EXPECT_EQ(std::filesystem::canonical(*platform::serial_device_path("COM6")),
                  std::filesystem::canonical(sim.device_path()));
        // One simulator a port of a site.
        ModemSim second("COM6");
        EXPECT_FALSE(second.start_for_site());
    }
    EXPECT_EQ(reg.read_string("Ports", "COM6"), "/dev/ttyS5");
    EXPECT_EQ(reg.read_string("Ports", "COM6 Lines"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(site.path() / "run/modemsim-COM6.lines"));
}

}  // namespace
}  // namespace pos::modemsim::test
