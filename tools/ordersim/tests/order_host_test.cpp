// The order host simulator's records and feed lines.
#include "tools/ordersim/order_host.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::tools {
namespace {

// Both records are 66 bytes long (10 + 55 + 1 and 8 + 57 + 1). The pieces of 30, 46 and 56 bytes
// fall across their borders: the first completes nothing, the second completes one record and
// leaves 10 bytes, the third completes the other.
TEST(OrderHost, RecordsAreCutOutOfWhateverTheSocketDelivers) {
    const std::string first = "9111111111" + std::string(55, '1') + "<";
    const std::string second = "1T000123" + std::string(57, '1') + "<";
    StreamRecords r;
    EXPECT_TRUE(r.take(first.data(), 30).empty());
    const std::string rest = first.substr(30) + second.substr(0, 10);
    auto got = r.take(rest.data(), rest.size());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], first);
    got = r.take(second.data() + 10, second.size() - 10);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], second);
}

// The 85 bytes are 4 + 80 + 1. The text has 26 characters, so the padding starts at 30 and runs
// for 54. The 90-character text shows that a long line is cut to the same size.
TEST(OrderHost, AFeedLineIsEightyCharactersAfterFourLeadingBytes) {
    const std::string framed = framed_feed_line("0    123           0210011", 7);
    ASSERT_EQ(framed.size(), 85u);
    EXPECT_EQ(framed.substr(0, 4), "0007");
    EXPECT_EQ(framed.substr(4, 26), "0    123           0210011");
    EXPECT_EQ(framed.substr(30, 54), std::string(54, ' '));
    EXPECT_EQ(framed.back(), '\n');
    EXPECT_EQ(framed_feed_line(std::string(90, 'x'), 1).size(), 85u);
}

TEST(OrderHost, ScriptLines) {
    struct Case {
        const char* line;
        HostCommand::Kind kind;
        const char* text;
    } cases[] = {
        {"# a comment", HostCommand::Kind::kNone, ""},
        {"   ", HostCommand::Kind::kNone, ""},
        {"wait 1H", HostCommand::Kind::kWait, "1H"},
        {"quit\r\n", HostCommand::Kind::kQuit, ""},
        {"0    123           0210011\n", HostCommand::Kind::kSend, "0    123           0210011"},
    };
    // The text is checked for every kind, so a kind without text must leave it empty.
    for (const Case& c : cases) {
        const HostCommand h = parse_host_command(c.line);
        EXPECT_EQ(h.kind, c.kind) << c.line;
        EXPECT_EQ(h.text, c.text) << c.line;
    }
}

}  // namespace
}  // namespace pos::tools
