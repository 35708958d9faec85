// The refusal log's bound: lines past it are counted, and the count is logged once per window.
#include "common/services/refusal_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pos::shared {
namespace {

TEST(RefusalLog, AFloodIsLoggedUpToTheBoundAndCountedPastIt) {
    std::int64_t now = 1000;
    std::vector<std::string> shown, traced;
    RefusalLog log([&](std::string_view l) { shown.emplace_back(l); }, [&](std::string_view l) { traced.emplace_back(l); },
                   [&] { return now; }, 3, 10000);
    for (int i = 0; i < 8; ++i) log.refuse("refused " + std::to_string(i));
    EXPECT_EQ(shown, (std::vector<std::string>{"refused 0", "refused 1", "refused 2"}));
    EXPECT_EQ(traced.size(), 5u);
    // The count is logged once when flushed; the window goes on, and what it still refuses is
    // counted again.
    log.flush();
    log.flush();
    EXPECT_EQ(shown, (std::vector<std::string>{"refused 0", "refused 1", "refused 2", "5 more refusals not shown"}));
    now += 9999;
    EXPECT_FALSE(log.refuse("still in the window"));
    log.flush();
    EXPECT_EQ(shown.back(), "1 more refusals not shown");
    shown.pop_back();
    now += 1;
    // A new window logs again; a refusal that opens it also logs a count still owed.
    for (int i = 0; i < 4; ++i) log.refuse("again " + std::to_string(i));
    now += 20000;
    log.refuse("later");
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 4, shown.end()),
              (std::vector<std::string>{"again 0", "again 1", "again 2", "1 more refusals not shown", "later"}));
    EXPECT_EQ(log.shown(), 7);
    EXPECT_EQ(log.not_shown(), 7);
}

}  // namespace
}  // namespace pos::shared
