// The main link's reconnect schedule, and the document following it against a server that takes
// each connection and closes it at once.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "terminal/shell/reconnect_backoff.h"
#include "terminal/shell/tests/document_fixture.h"

namespace pos::shell {
namespace {

TEST(ReconnectBackoff, ShortLivedLinksWaitTwiceAsLongEachTimeUpToAFewSeconds) {
    struct Step {
        std::int64_t linked_for_ms;  // how long the link was up before it was lost
        std::int64_t wait_ms;        // the wait before the next connection
    };
    const Step steps[] = {
        {5, 0},       // the first loss: at once
        {5, 250},     {5, 500},   {5, 1000}, {5, 2000}, {5, 4000}, {5, 4000}, {9999, 4000},
        {10000, 0},   // a link that stayed up starts afresh
        {3, 250},     {3, 500},
        {60000, 0},
    };
    ReconnectBackoff b;
    std::int64_t now = 1000;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        b.linked(now);
        now += steps[i].linked_for_ms;
        const std::int64_t wait = b.lost(now);
        EXPECT_EQ(wait, steps[i].wait_ms) << "loss " << i + 1;
        now += wait;
    }
}

TEST(ReconnectBackoff, ALossWithoutALinkCountsAsShortLived) {
    ReconnectBackoff b;
    EXPECT_EQ(b.lost(0), 0);
    EXPECT_EQ(b.lost(100000), ReconnectBackoff::kFirstWaitMs);
}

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
