// The look at a file the server prepares, polled by a caller that comes back now and then
// instead of sleeping through the pauses.
#include "common/sharefiles/stable_file_watch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/testsupport/temp_site.h"

namespace pos::shell {
namespace {

using State = StableFileWatch::State;

struct PollCase {
    const char* what;
    // What the server does to C/POS/POS-B at a millisecond count.
    std::function<void(const testsupport::TempSiteRoot&, std::int64_t)> server;
    std::int64_t settled_at_ms;  // the first poll that answers other than kWaiting
    State settled;
};

// The caller comes back every 100 ms; a look is taken only when the last look's pause has
// passed, so the answers fall on the pauses' ends: 1 s after a look that found nothing, 0.5 s
// after one that found a new size.
TEST(StableFileWatchTest, PollingLooksOnlyWhenThePauseHasPassed) {
    const std::vector<PollCase> cases = {
        {"a file of 100 bytes that keeps its size",
         [](const auto& site, std::int64_t t) {
             if (t == 0) site.write("C/POS/POS-B", std::string(100, 'b'));
         },
         500, State::kStable},
        {"a file that never comes: ten looks a second apart, the last pause waited out", nullptr, 10000,
         State::kGaveUp},
        {"a file that shows up at 2.5 s and is finished at 3.2 s",
         [](const auto& site, std::int64_t t) {
             if (t == 2500) site.write("C/POS/POS-B", "first half");
             if (t == 3200) site.write("C/POS/POS-B", "first half and the rest");
         },
         4000, State::kStable},
        {"a file that grows by a byte every 100 ms",
         [](const auto& site, std::int64_t t) {
             site.write("C/POS/POS-B", std::string(static_cast<std::size_t>(1 + t / 100), 'g'));
         },
         5000, State::kGaveUp},
    };
    for (const auto& c : cases) {
        testsupport::TempSiteRoot site;
        StableFileWatch watch("C:\\POS\\POS-B");
        std::int64_t settled_at = -1;
        State settled = State::kWaiting;
        for (std::int64_t t = 0; t <= 20000 && settled_at < 0; t += 100) {
            if (c.server) c.server(site, t);
            settled = watch.poll(platform::default_fs(), t);
            if (settled != State::kWaiting) settled_at = t;
        }
        EXPECT_EQ(settled_at, c.settled_at_ms) << c.what;
        EXPECT_EQ(settled, c.settled) << c.what;
    }
}

}  // namespace
}  // namespace pos::shell
