// The document following the main link's reconnect schedule against a server that takes each
// connection and closes it at once.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "terminal/shell/document/tests/document_fixture.h"

namespace pos::shell {
namespace {

// A server that takes every connection and closes it: the terminal connects again at once the
// first time, then after growing pauses, and never more than a few times a second.
class ReconnectTest : public testing::DocumentTest {};

TEST_F(ReconnectTest, AServerThatClosesEveryConnectionIsTriedLessAndLessOften) {
    testing::Host server("127.0.0.1", port);
    auto doc = make_doc();
    ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4"));
    ASSERT_TRUE(server.accept());
    server.last().close();
    const auto give_up = platform::monotonic_ms() + 60000;
    while (pause.pauses.size() < 6 && platform::monotonic_ms() < give_up) {
        loop.run_once(20);
        while (server.accept()) server.last().close();
    }
    EXPECT_EQ(pause.pauses, (std::vector<int>{250, 500, 1000, 2000, 4000, 4000}));
    // One connection for each pause, and the first one again at once.
    EXPECT_LE(server.accepted(), pause.pauses.size() + 2);
}

}  // namespace
}  // namespace pos::shell
