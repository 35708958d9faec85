// The host behind a call is the one the dialled number names (digits compared), every other
// number reaching the default host, as the console's "host" command sets them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/modemsim/modem_console.h"
#include "tools/modemsim/tests/modem_terminal.h"

namespace pos::modemsim::test {
namespace {

// Hosts are assigned to numbers through console commands, the numbers are dialled over the
// simulated modem, and the call records show which host took each call. The console works on the
// fixture's own simulator, so a command takes effect for the dials that follow it. The fixture
// adds nothing to ModemFixture, but its own name lets these tests be instantiated apart from other
// suites.
class HostChoice : public ModemFixture {};

TEST_P(HostChoice, TheDialledNumberPicksTheHostAndShowNamesIt) {
    ModemConsole console({&sim});
    std::ostringstream said;
    console.command("host 555-2000 visanet", said);
    console.command("host 5553000 nova", said);
    console.command("host * amex", said);
    EXPECT_EQ(said.str(),
              "COM6: dialling 555-2000 reaches the visanet host\n"
              "COM6: dialling 5553000 reaches the nova host\n"
              "COM6: dialling * reaches the amex host\n");
    ASSERT_EQ(term.exchange("ATE0V0\r", "ATE0V0\r0\r"), "ATE0V0\r0\r");
    // Digits alone are compared: 5552000 matches the entry typed as 555-2000, and "555 3000"
    // matches 5553000. 5559999 has no entry and falls to "*".
    for (const char* number : {"5552000", "5559999", "555 3000"}) {
        ASSERT_EQ(term.exchange(std::string("ATDT") + number + "\r", "10\r"), "10\r") << number;
        // Reading the host's ENQ shows it has started talking and keeps the byte out of the next
        // dial's result.
        EXPECT_EQ(term.read(1), "\x05") << number;
        // Dropping DTR ends the call, so the next ATDT starts a new one; it is raised again before
        // that dial.
        term.port.set_dtr(false);
        term.port.set_dtr(true);
    }
    const std::vector<CallRecord> calls = sim.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].host, HostKind::kVisaNet);
    EXPECT_EQ(calls[1].host, HostKind::kAmex);
    EXPECT_EQ(calls[2].host, HostKind::kNova);

    std::ostringstream shown;
    console.command("show", shown);
    // `show` counts calls from 1 and prints the number as dialled, space included, not as it was
    // typed in the `host` command.
    EXPECT_NE(shown.str().find("COM6 call 1 (visanet host): ATDT5552000 -> CONNECT 2400"), std::string::npos)
        << shown.str();
    EXPECT_NE(shown.str().find("COM6 call 2 (amex host): ATDT5559999"), std::string::npos) << shown.str();
    EXPECT_NE(shown.str().find("COM6 call 3 (nova host): ATDT555 3000"), std::string::npos) << shown.str();
}

TEST_P(HostChoice, CesUnlessToldOtherwiseAndAWrongKindIsRefused) {
    ModemConsole console({&sim});
    std::ostringstream said;
    // An unknown kind gets the usage line and sets nothing, so the dial below still reaches the
    // default host.
    console.command("host 5552000 chase", said);
    EXPECT_EQ(said.str(),
              "host NUMBER|* ces|amex|ndc|nova|visanet|paymentech|visanet-deposit|paymentech-deposit|"
              "ces-deposit|ndc-deposit|nova-deposit\n");
    ASSERT_TRUE(connect("5552000"));
    EXPECT_EQ(term.read(1), "\x05");
    const std::vector<CallRecord> calls = sim.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].host, HostKind::kCes);
}

INSTANTIATE_TEST_SUITE_P(Lines, HostChoice, ::testing::Values(Lines::kInProcess), lines_param_name);

}  // namespace
}  // namespace pos::modemsim::test
