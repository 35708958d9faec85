// The table map's refresh minute, kept from the server's clock: the location record read with its
// date and time, the minute of the day taken when it lies more than a minute past the kept one.
// And the two requests the window side only acknowledges.
#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/loop/housekeeping.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

class TableRefreshTimeTest : public EngineTest {
  protected:
    TableRefreshTimeTest() {
        bridge.set_host(&host);
        // A read of the location record with its time: status 0, the 258-byte record, then
        // "MMDD", the weekday, "HHMMSS" and "YY".
        host.type1 = [this](std::uint16_t function, const std::uint8_t* data, std::uint16_t,
                            std::uint8_t* head, std::uint8_t* reply) -> std::uint16_t {
            if (function != 2 || !answered) return 0;
            keys.emplace_back(reinterpret_cast<const char*>(data + 2), 22);
            modes.push_back(platform::get_u16(data));
            const std::string after = "0301" "05" + clock_text + "24";
            head[0] = 2;
            platform::put_u16(head + 1, 0);
            platform::put_u16(head + 3, static_cast<std::uint16_t>(5 + 258 + after.size()));
            std::memset(reply, ' ', 258);
            std::memcpy(reply, data + 2, 22);
            std::memcpy(reply + 258, after.data(), after.size());
            return 1;
        };
    }

    testing::ScriptHost host;
    std::string clock_text = "100000";
    bool answered = true;
    std::vector<std::string> keys;
    std::vector<std::uint16_t> modes;
};

TEST_F(TableRefreshTimeTest, TheRefreshMinuteFollowsTheServersClockByMoreThanAMinute) {
    struct Case {
        std::int16_t kept;
        const char* server_time;  // HHMMSS
        bool answered;
        std::int16_t expected;
    };
    const Case cases[] = {
        {0, "100000", true, 600},      // 10:00 is minute 600
        {600, "100100", true, 600},    // one minute past: kept
        {600, "100259", true, 602},    // two minutes past: taken
        {602, "090000", true, 602},    // an earlier time: kept
        {0, "000100", true, 0},        // 00:01 is only one minute past 0
        {0, "235900", true, 1439},     // the day's last minute
        {600, "120000", false, 600},   // no answer from the server: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server_time) + (c.answered ? "" : " unanswered"));
        engine.state.panels.table_refresh_minute = c.kept;
        clock_text = c.server_time;
        answered = c.answered;
        keys.clear();
        modes.clear();
        panels::note_table_refresh_time(engine);
        EXPECT_EQ(engine.state.panels.table_refresh_minute, c.expected);
        if (!c.answered) continue;
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0], "001601                ");
        EXPECT_EQ(modes[0], 5);
    }
}

TEST_F(TableRefreshTimeTest, RequestsEightyFourAndEightyFiveGoToTheWindowSide) {
    panels::sync_request_84(engine);
    panels::sync_request_85(engine);
    panels::sync_request_84(engine);
    EXPECT_EQ(bridge.count(shell::REQ_SYNC_84), 2);
    EXPECT_EQ(bridge.count(shell::REQ_SYNC_85), 1);
}

}  // namespace
}  // namespace pos::engine
