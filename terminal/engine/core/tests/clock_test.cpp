#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/loop/seam_install.h"

namespace pos::engine {
namespace {

class ClockTest : public EngineTest {};

TEST_F(ClockTest, WaitSecondsEndsAcrossMidnight) {
    testing::FakeEngineClock late(2024, 12, 31, 23, 59, 59);
    InstalledEngine e(bridge, late);
    wait_seconds(e, 1);
    EXPECT_GT(late.slept_ms(), 1000);
    EXPECT_LE(late.slept_ms(), 1050);
    std::tm now = late.local_time();
    EXPECT_EQ(now.tm_year, 125);
    EXPECT_EQ(now.tm_yday, 0);
    EXPECT_EQ(now.tm_hour, 0);
    // The waits sleep: a few dozen sleeps, not a spin of clock reads.
    EXPECT_LE(late.sleeps(), 25);
}

TEST_F(ClockTest, ShortWaitsSleepToo) {
    wait_seconds(engine, 0);
    EXPECT_GE(clock.slept_ms(), 1);
    EXPECT_LE(clock.slept_ms(), 2);
    delay_loop(engine);
    EXPECT_GE(clock.sleeps(), 2);
}

TEST_F(ClockTest, ReadFillsTheDateAndTimeFields) {
    testing::FakeEngineClock sunday(2024, 3, 3, 13, 5, 9);
    InstalledEngine e(bridge, sunday);
    std::int16_t ticks = 0;
    clock_service(e, kClockRead, ticks);
    const ClockState& c = e.state.clock;
    EXPECT_EQ(std::string(c.month, 2) + std::string(c.day, 2) + std::string(c.year, 2), "030324");
    EXPECT_EQ(std::string(c.hour, 2) + std::string(c.minute, 2) + std::string(c.second, 2), "130509");
    EXPECT_EQ(c.weekday, 7);
    std::int32_t seconds = 0;
    time_of_day_seconds(e, seconds);
    EXPECT_EQ(seconds, 13 * 3600 + 5 * 60 + 9);
}

TEST_F(ClockTest, TheClockLineIsShownWhenItChanges) {
    engine.state.clock.sign_on_wait = 1;
    engine.state.terminal.number_text[0] = '0';
    engine.state.terminal.number_text[1] = '0';
    engine.state.terminal.number_text[2] = '5';
    std::int16_t ticks = 0;
    clock_service(engine, kClockRead, ticks);
    clock_service(engine, kClockShow, ticks);
    ASSERT_EQ(bridge.count(shell::REQ_LOGO_TEXT), 1);
    EXPECT_EQ(bridge.calls_of(shell::REQ_LOGO_TEXT)[0].text, "03/01/24 5 TIME  10:00:00  05");
    // The clock line is line 2's from its 21st column, as the order's line-2 template lays it out.
    EXPECT_EQ(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_2)[0].text,
              std::string(20, ' ') + "03/01/24 5 TIME  10:00:00  05 ");
    EXPECT_EQ(engine.seams.log.count("set_keypad_prompt"), 1);
    EXPECT_EQ(engine.seams.log.calls().back().args, (std::vector<long>{4, 62}));
    EXPECT_EQ(bridge.count(shell::REQ_FOCUS_BUTTON_VIEW), 1);

    // The same line is not sent again, nor one whose seconds changed only in the last digit (the
    // first 24 characters count); ten seconds later it is, and no keypad prompt while the banner
    // is up.
    clock_service(engine, kClockShow, ticks);
    clock.advance_ms(1000);
    clock_service(engine, kClockRead, ticks);
    clock_service(engine, kClockShow, ticks);
    EXPECT_EQ(bridge.count(shell::REQ_LOGO_TEXT), 1);
    engine.state.display.banner_open = 1;
    clock.advance_ms(9000);
    clock_service(engine, kClockRead, ticks);
    clock_service(engine, kClockShow, ticks);
    EXPECT_EQ(bridge.count(shell::REQ_LOGO_TEXT), 2);
    EXPECT_EQ(engine.seams.log.count("set_keypad_prompt"), 1);
}

// The message window with the sign-on prompt is the sign-on wait's: the clock shows it while an
// operator is awaited and it is not up, never over the window of another prompt (the order
// number's), and never again over itself, which would empty what was typed into it.
TEST_F(ClockTest, TheClockKeepsTheSignOnWindowUpOnlyWhileTheSignOnWaits) {
    install_panel_routines(engine);
    auto shown_again = [&] {
        bridge.clear_calls();
        engine.state.clock.force_redraw = 1;
        std::int16_t ticks = 0;
        clock_service(engine, kClockShow, ticks);
        const auto windows = bridge.calls_of(shell::REQ_KEYPAD_SET_MODE);
        return windows.empty() ? std::string("none")
                               : std::to_string(windows.back().count) + "/" + std::to_string(windows.back().value);
    };
    // The order number's window is up: the clock leaves it, the digits typed into it with it.
    panels::set_keypad_prompt(engine, 6, 63);
    EXPECT_EQ(shown_again(), "none");
    // The sign-on wait: its window comes up once, for four digits.
    engine.state.clock.sign_on_wait = 1;
    EXPECT_EQ(shown_again(), "4/62");
    EXPECT_EQ(shown_again(), "none");
    // Closed (an Enter, a field that ended), it comes back at the next show.
    panels::hide_keypad(engine);
    EXPECT_EQ(shown_again(), "4/62");
    engine.state.clock.sign_on_wait = 0;
    panels::hide_keypad(engine);
    EXPECT_EQ(shown_again(), "none");
}

// The order's reset puts the template on line 2 and the sign-on the operator's number and name
// over it: the clock fills its own part and leaves the rest, and a line 2 written without the
// clock gets it back at the next show, not ten seconds later.
TEST_F(ClockTest, TheClockFillsItsPartOfLineTwoAndComesBackOverAnotherText) {
    std::memcpy(engine.state.terminal.number_text, "004", 3);
    const std::string tmpl = ".... ______ ......  MM/DD/YY d TIME  HH:MM:SS  tt ";
    display_text_line2(engine, tmpl.data());
    std::int16_t ticks = 0;
    clock_service(engine, kClockRead, ticks);
    clock_service(engine, kClockShow, ticks);
    EXPECT_EQ(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_2).back().text,
              ".... ______ ......  03/01/24 5 TIME  10:00:00  04 ");
    std::string signed_on = "1045 SMITH ";
    signed_on.resize(50, ' ');
    display_text_line2(engine, signed_on.data());
    clock_service(engine, kClockShow, ticks);
    const auto shown = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_2);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown.back().text, "1045 SMITH          03/01/24 5 TIME  10:00:00  04 ");
    // Unchanged, it is not sent again.
    clock_service(engine, kClockShow, ticks);
    EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_2), 4);
}

// The engine reads keys in many places (the sign-on wait, the order screen's direct key reading,
// a field on the prompt line): each wait keeps the clock going.
TEST_F(ClockTest, WaitingForAKeyKeepsTheClockGoing) {
    auto clock_shown = [&] {
        const auto shown = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_2);
        return shown.empty() ? std::string() : shown.back().text.substr(20, 29);
    };
    for (int i = 0; i < kClockTicksPerShow; ++i) EXPECT_EQ(read_key(engine), kNoKey);
    EXPECT_EQ(clock_shown(), "03/01/24 5 TIME  10:00:00  00");
    clock.advance_ms(65000);
    for (int i = 0; i < kClockTicksPerShow; ++i) read_key(engine);
    EXPECT_EQ(clock_shown(), "03/01/24 5 TIME  10:01:05  00");
}

TEST_F(ClockTest, EveryFiftiethTickShowsTheClock) {
    std::int16_t ticks = 0;
    for (int i = 0; i < 49; ++i) clock_service(engine, 0, ticks);
    EXPECT_EQ(bridge.count(shell::REQ_LOGO_TEXT), 0);
    clock_service(engine, 0, ticks);
    EXPECT_EQ(bridge.count(shell::REQ_LOGO_TEXT), 1);
    EXPECT_EQ(ticks, 0);
    clock_service(engine, kClockNothing, ticks);
    EXPECT_EQ(ticks, 0);
}

TEST_F(ClockTest, SettingTheClockSendsTheLocalTimeExceptOnTheServer) {
    ClockState& c = engine.state.clock;
    std::memcpy(c.month, "07", 2);
    std::memcpy(c.day, "04", 2);
    std::memcpy(c.hour, "13", 2);
    std::memcpy(c.minute, "05", 2);
    std::memcpy(c.second, "09", 2);
    std::memcpy(c.entered_year, "25", 2);
    c.entered_weekday = 3;
    std::int16_t ticks = 0;
    bridge.answer(shell::REQ_IS_SERVER_COMPUTER, 0);
    clock_service(engine, kClockSet, ticks);
    EXPECT_EQ(bridge.count(shell::REQ_SET_CLOCK), 0);
    EXPECT_EQ(c.weekday, 2);

    std::uint8_t sent[16] = {};
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
        if (call.code == shell::REQ_SET_CLOCK) b.get_bridge_text(sent, sizeof sent);
    };
    bridge.answer(shell::REQ_IS_SERVER_COMPUTER, 1);
    clock_service(engine, kClockSet, ticks);
    ASSERT_EQ(bridge.count(shell::REQ_SET_CLOCK), 1);
    const std::uint8_t expected[16] = {0xE9, 0x07, 7, 0, 2, 0, 4, 0, 13, 0, 5, 0, 9, 0, 0, 0};
    EXPECT_EQ(std::memcmp(sent, expected, sizeof expected), 0);
}

}  // namespace
}  // namespace pos::engine
