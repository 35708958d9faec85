// The console's words for the host's conduct and a number's result, as a person types them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/modemsim/modem_console.h"

namespace pos::modemsim {
namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

TEST(ConsoleWords, ScenariosTakeTheirArgumentsInSecondsAndWords) {
    HostScenario s;
    std::string error;
    ASSERT_TRUE(parse_scenario(words("dc2 5 20"), &s, &error));
    EXPECT_EQ(s.keepalive_every_ms, 5000);
    EXPECT_EQ(s.keepalive_for_ms, 20000);
    ASSERT_TRUE(parse_scenario(words("slow 2.5"), &s, &error));
    EXPECT_EQ(s.answer_delay_ms, 2500);
    ASSERT_TRUE(parse_scenario(words("decline NO SUCH CARD"), &s, &error));
    EXPECT_EQ(s.decline_text, "NO SUCH CARD");
    ASSERT_TRUE(parse_scenario(words("approve 654321"), &s, &error));
    EXPECT_EQ(s.approval, "654321");
    EXPECT_EQ(s.decline_text, "");
    ASSERT_TRUE(parse_scenario(words("drop ack"), &s, &error));
    EXPECT_EQ(s.drop, CarrierDrop::kAfterAck);
    ASSERT_TRUE(parse_scenario(words("badlrc 4"), &s, &error));
    EXPECT_EQ(s.bad_lrcs, 4);
    for (const char* wrong : {"nak", "decline", "dc2 5", "drop sideways", "approveX", ""})
        EXPECT_FALSE(parse_scenario(words(wrong), &s, &error)) << wrong;
}

TEST(ConsoleWords, NumbersGetTheirOutcomeAndSpeed) {
    NumberBehaviour b;
    ASSERT_TRUE(parse_outcome(words("answer 1200"), &b));
    EXPECT_EQ(b.outcome, DialOutcome::kAnswer);
    EXPECT_EQ(b.connect_speed, 1200);
    ASSERT_TRUE(parse_outcome(words("nodialtone"), &b));
    EXPECT_EQ(b.outcome, DialOutcome::kNoDialtone);
    EXPECT_FALSE(parse_outcome(words("engaged"), &b));
}

}  // namespace
}  // namespace pos::modemsim
