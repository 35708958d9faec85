// The refusal log's bound: in any window, the refusals logged and the counts of those not shown
// together stay within the bound's lines, and every refusal is either shown or counted.
#include "common/services/refusal_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace pos::shared {
namespace {

struct Logged {
    std::int64_t at;
    std::string line;
};

constexpr char kCount[] = " more refusals not shown";

bool is_count(const std::string& line) { return line.find(kCount) != std::string::npos; }

TEST(RefusalLog, AFloodIsLoggedWithinTheBoundCountsIncludedAndEveryRefusalIsShownOrCounted) {
    struct Case {
        const char* name;
        int lines;
        std::int64_t window_ms;
        std::int64_t refusal_every_ms;
        std::int64_t flush_every_ms;  // the server's timer
    };
    const Case cases[] = {
        {"the file server's timer, a refusal a millisecond", kRefusalsLogged, kRefusalWindowMs, 1, 250},
        {"the terminal server's sweep", kRefusalsLogged, kRefusalWindowMs, 1, 5100},
        {"a refusal every 300 ms", kRefusalsLogged, kRefusalWindowMs, 300, 250},
        {"a bound of three lines", 3, 10000, 7, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t now = 5000;
        std::vector<Logged> shown;
        long traced = 0;
        RefusalLog log([&](std::string_view l) { shown.push_back({now, std::string(l)}); }, [&](std::string_view) { ++traced; },
                       [&] { return now; }, c.lines, c.window_ms);
        const std::int64_t flood_ms = 65000;
        long refused = 0;
        for (std::int64_t t = 0; t <= flood_ms; ++t) {
            now = 5000 + t;
            if (t % c.refusal_every_ms == 0) {
                log.refuse("refused " + std::to_string(refused));
                ++refused;
            }
            if (t % c.flush_every_ms == 0) log.flush();
        }
        // The flood is over: the timer logs what is still owed once the bound has room.
        for (int i = 0; i < 200; ++i) {
            now += 250;
            log.flush();
        }
        // No window of the bound's length holds more than its lines.
        for (std::size_t i = 0; i + c.lines < shown.size(); ++i)
            ASSERT_GE(shown[i + c.lines].at - shown[i].at, c.window_ms)
                << "line " << i << " at " << shown[i].at << ": " << shown[i].line;
        long counted = 0, refusals_shown = 0;
        for (const Logged& l : shown) {
            if (is_count(l.line))
                counted += std::atol(l.line.c_str());
            else
                ++refusals_shown;
        }
        EXPECT_EQ(refusals_shown + counted, refused);
        EXPECT_EQ(refusals_shown, log.shown());
        EXPECT_EQ(counted, log.not_shown());
        EXPECT_EQ(traced, counted);
        // The flood is told in every window it lasted: a count at least once each window.
        long counts = 0;
        for (const Logged& l : shown) counts += is_count(l.line) ? 1 : 0;
        if (counted > 0) {
            EXPECT_GE(counts, flood_ms / c.window_ms);
        }
    }
}

TEST(RefusalLog, RefusalsWithinTheBoundAreAllShownAndACountIsLoggedOnceWhenRoomComes) {
    std::int64_t now = 1000;
    std::vector<std::string> shown;
    RefusalLog log([&](std::string_view l) { shown.emplace_back(l); }, nullptr, [&] { return now; }, 3, 10000);
    // The bound's lines are refusals; the rest are counted, and the count waits for room.
    for (int i = 0; i < 8; ++i) log.refuse("refused " + std::to_string(i));
    log.flush();
    EXPECT_EQ(shown, (std::vector<std::string>{"refused 0", "refused 1", "refused 2"}));
    now += 9999;
    EXPECT_FALSE(log.refuse("still in the window"));
    log.flush();
    EXPECT_EQ(shown.size(), 3u);
    // The first lines leave the window: the count owed comes first, then the refusal; the count
    // is logged once.
    now += 1;
    EXPECT_TRUE(log.refuse("later"));
    log.flush();
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 3, shown.end()),
              (std::vector<std::string>{"6 more refusals not shown", "later"}));
    // The last line of room goes to a refusal; the count of those after it waits for the timer
    // and for room.
    for (int i = 0; i < 3; ++i) log.refuse("again " + std::to_string(i));
    now += 9999;
    log.flush();
    EXPECT_EQ(shown.back(), "again 0");
    now += 1;
    log.flush();
    EXPECT_EQ(shown.back(), "2 more refusals not shown");
    EXPECT_EQ(log.shown(), 5);
    EXPECT_EQ(log.not_shown(), 8);
}

}  // namespace
}  // namespace pos::shared
