// The feed link's port: 721 unless the environment names another.
#include "terminal/shell/settings/feed_port.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pos::shell {
namespace {

// Both ends of the range, 1 and 65535, are taken. 65536 and 123456 must be refused rather than cut
// to 16 bits, where they would become 0 and 57920.
TEST(FeedPort, APortInDigitsIsTakenAnythingElseGives721) {
    struct Case {
        const char* text;
        std::uint16_t port;
    } cases[] = {{"7001", 7001}, {"1", 1},    {"65535", 65535}, {"", 721},      {"0", 721},
                 {"65536", 721}, {"-7", 721}, {"70 1", 721},    {"7001x", 721}, {"123456", 721}};
    for (const Case& c : cases) EXPECT_EQ(feed_port_from(c.text), c.port) << c.text;
}

// The second reading follows the unset in the same process, so the setting must be read afresh on
// each call and not remembered.
TEST(FeedPort, TheEnvironmentNamesIt) {
    ::setenv(kFeedPortVariable, "7002", 1);
    EXPECT_EQ(feed_port_setting(), 7002);
    ::unsetenv(kFeedPortVariable);
    EXPECT_EQ(feed_port_setting(), 721);
}

TEST(LoyaltyPort, TheEnvironmentNamesItElse9435) {
    struct Case {
        const char* text;
        std::uint16_t port;
    } cases[] = {{"7003", 7003}, {"", 9435}, {"0", 9435}, {"94x5", 9435}};
    // An empty value is still a variable that is set; the check after the loop covers the absent
    // one.
    for (const Case& c : cases) {
        ::setenv(kLoyaltyPortVariable, c.text, 1);
        EXPECT_EQ(loyalty_port_setting(), c.port) << c.text;
    }
    ::unsetenv(kLoyaltyPortVariable);
    EXPECT_EQ(loyalty_port_setting(), 9435);
}

}  // namespace
}  // namespace pos::shell
