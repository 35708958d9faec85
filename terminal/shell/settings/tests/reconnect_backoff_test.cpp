// The main link's reconnect schedule.
#include "terminal/shell/settings/reconnect_backoff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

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

}  // namespace
}  // namespace pos::shell
