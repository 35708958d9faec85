// A dial whose result a test holds: the modem keeps the dialler waiting the way a modem does while
// the far end rings, so a hold longer than the dialler's wait for a result (30 s) never ends the
// dial as unanswered.
#include <gtest/gtest.h>

#include <string>

#include "tools/modemsim/hayes_modem.h"

namespace pos::modemsim::test {
namespace {

TEST(HayesHeldDial, SaysRingingEverySixSecondsUntilLetGoThenConnects) {
    HayesModem modem;
    modem.hold_dial_results(true);
    modem.input("ATE0\r", 0);
    EXPECT_EQ(modem.take_output(), "ATE0\r\r\nOK\r\n");
    modem.input("ATDT5551234\r", 0);
    modem.take_output();
    // The dial's own 20 ms have passed; the first ring comes six seconds after them.
    modem.tick(20);
    modem.tick(6019);
    EXPECT_EQ(modem.take_output(), "");
    modem.tick(6020);
    EXPECT_EQ(modem.take_output(), "\r\nRINGING\r\n");
    modem.tick(12019);
    EXPECT_EQ(modem.take_output(), "");
    modem.tick(12020);
    EXPECT_EQ(modem.take_output(), "\r\nRINGING\r\n");
    // Held past any dialler's wait: still ringing, never NO ANSWER, and the line is not up.
    for (std::int64_t t = 12020; t <= 120000; t += 1000) modem.tick(t);
    const std::string rings = modem.take_output();
    EXPECT_EQ(rings.find("NO ANSWER"), std::string::npos) << rings;
    EXPECT_NE(rings.find("RINGING"), std::string::npos);
    EXPECT_FALSE(modem.carrier());
    modem.hold_dial_results(false);
    modem.tick(120001);
    EXPECT_EQ(modem.take_output(), "\r\nCONNECT 2400\r\n");
    EXPECT_TRUE(modem.carrier());
}

TEST(HayesHeldDial, NumericResultsGiveRingingAsEleven) {
    HayesModem modem;
    modem.hold_dial_results(true);
    modem.input("ATE0V0\r", 0);
    EXPECT_EQ(modem.take_output(), "ATE0V0\r0\r");
    modem.input("ATDT5551234\r", 0);
    modem.tick(6020);
    EXPECT_EQ(modem.take_output(), "11\r");
    modem.hold_dial_results(false);
    modem.tick(6021);
    EXPECT_EQ(modem.take_output(), "10\r");
}

}  // namespace
}  // namespace pos::modemsim::test
