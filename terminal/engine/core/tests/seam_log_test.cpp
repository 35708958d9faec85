// The seams' record of their calls: exact counts per routine, and only the latest calls kept unless
// a test asks for all of them.
#include <gtest/gtest.h>

#include <string>

#include "terminal/engine/core/core_seams.h"

namespace pos::engine {
namespace {

// An idle key reader asks two seams on every poll; a day of polls keeps the same few calls.
TEST(SeamLog, KeepsTheLatestCallsAndCountsEveryCall) {
    SeamLog log;
    const long polls = 10 * static_cast<long>(SeamLog::kKeptCalls) + 3;
    for (long i = 1; i <= polls; ++i) {
        log.record("poll_order_feed", {0, i});
        log.record("run_housekeeping", {});
    }
    log.record("open_cash_drawer", {2}, "drawer");
    EXPECT_EQ(log.count("poll_order_feed"), polls);
    EXPECT_EQ(log.count("run_housekeeping"), polls);
    EXPECT_EQ(log.count("open_cash_drawer"), 1);
    EXPECT_EQ(log.count("show_active_orders"), 0);
    ASSERT_EQ(log.calls().size(), SeamLog::kKeptCalls);
    EXPECT_EQ(log.calls().back().name, "open_cash_drawer");
    EXPECT_EQ(log.calls().back().text, "drawer");
    // Oldest first: the calls just before the last one, in the order they came.
    const SeamCall& before = log.calls()[log.calls().size() - 3];
    EXPECT_EQ(before.name, "poll_order_feed");
    EXPECT_EQ(before.args, (std::vector<long>{0, polls}));
    log.clear();
    EXPECT_TRUE(log.calls().empty());
    EXPECT_EQ(log.count("poll_order_feed"), 0);
}

TEST(SeamLog, ATestThatAsksKeepsEveryCallFromTheFirst) {
    SeamLog log;
    log.keep_all(true);
    const long calls = 3 * static_cast<long>(SeamLog::kKeptCalls);
    for (long i = 1; i <= calls; ++i) log.record("poll_order_feed", {0, i});
    ASSERT_EQ(static_cast<long>(log.calls().size()), calls);
    EXPECT_EQ(log.calls().front().args, (std::vector<long>{0, 1}));
    EXPECT_EQ(log.count("poll_order_feed"), calls);
}

}  // namespace
}  // namespace pos::engine
