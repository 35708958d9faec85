#include "terminal/engine/labor/schedule_chart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

// An engine whose clock stands at a given moment, with the time record of employee 1004 in the
// server record buffer.
struct ChartEngine {
    ChartEngine(testing::ScriptedBridge& bridge, int year, int month, int day, int hour, int minute)
        : clock(year, month, day, hour, minute, 0), engine(std::make_unique<InstalledEngine>(bridge, clock)) {
        load_messages_1_300(*engine);
        load_messages_495_898(*engine);
        // Zeroing the record leaves every day without a start and both clock dates at 0, so a test
        // writes just the words its case depends on.
        std::uint8_t* r = engine->state.server.record;
        std::memset(r, 0, 258);
        std::memcpy(r, "191004                ", 22);
        word(74, 5);  // class: not a manager
    }
    void word(int at, std::int16_t value) { platform::put_i16(engine->state.server.record + at, value); }
    // Day d (1 Monday - 7 Sunday) at 92 + 4d and 94 + 4d.
    void day(int d, std::int16_t start, std::int16_t end) {
        // Monday's pair is at 96 and 98, Sunday's at 120 and 122. Times are HHMM numbers, 2200 for
        // 22:00, and an end below the start means the shift runs past midnight.
        word(92 + 4 * d, start);
        word(94 + 4 * d, end);
    }
    // HHMM like the schedule: 15 is 00:15.
    void allowance(std::int16_t hhmm) { platform::put_i16(engine->state.labor.clock_parameters + 30, hhmm); }
    std::int16_t run(std::int16_t kind) {
        // Starts at a value no test expects, so a result of 0 or 1 proves that the chart set it.
        std::int16_t refused = -1;
        show_schedule_chart(*engine, kind, refused);
        return refused;
    }

    // Must stay declared before the engine: members are built in declaration order, and the
    // engine's initializer is given this clock.
    testing::FakeEngineClock clock;
    std::unique_ptr<InstalledEngine> engine;
};

class ScheduleChartTest : public EngineTest {
  protected:
    std::vector<std::string> texts(shell::RequestCode code) const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(code)) out.push_back(c.text);
        return out;
    }
    // Matches the start of the text only, so callers can leave out whatever follows, such as
    // padding.
    bool shown(shell::RequestCode code, const std::string& start) const {
        for (const auto& c : bridge.calls_of(code))
            if (c.text.rfind(start, 0) == 0) return true;
        return false;
    }
    // A listed chart line: the text's first 28 characters, blanks, 'x' from column first to last.
    static std::string bar_line(const std::string& text, int first, int last) {
        std::string line = text.substr(0, 28);
        line.resize(75, ' ');
        // The test on first keeps a case of 0, 0 from marking column 0. A bar from midnight starts
        // at column 27 and overwrites the last of the 28 text characters.
        for (int c = first; c <= last && first > 0; ++c) line[c] = 'x';
        return line;
    }
};

// The first column is 27 plus the whole half hours before the start, and the length is the whole
// half hours worked, cut off at column 74. For 8:45-17:15 that is 27 + 17 = 44 and 17 marks, up to
// 60. For 12:15-13:00 the 45 minutes give one mark, at 51, although the shift touches two half
// hours. Ten minutes give none, and 22:00-6:00 stops at 74 instead of wrapping round to the
// morning columns.
TEST_F(ScheduleChartTest, BarsMarkOneColumnPerHalfHourFromColumn27) {
    struct Case {
        const char* text;
        std::int16_t start, end;
        int first, last;  // 'x' columns listed; 0 none
        bool name_only;
    } cases[] = {
        {"Monday    22:00- 6:00  8:00 ", 2200, 600, 71, 74, false},
        {"Tuesday     :00-  :30   :30 ", 0, 30, 27, 27, false},
        {"Wednesday 12:15-13:00   :45 ", 1215, 1300, 51, 51, false},
        {"Thursday   9:00-17:00  8:00 ", 900, 1700, 45, 60, false},
        {"Friday     8:45-17:15  8:30 ", 845, 1715, 44, 60, false},
        {"Saturday  22:00-24:00  2:00 ", 2200, 2400, 71, 74, false},
        {"Sunday    23:30-  :30  1:00 ", 2330, 30, 74, 74, false},
        {"Monday      :10-  :20   :10 ", 10, 20, 0, 0, false},
        {"Monday      :00-24:00 24:00 ", 0, 2400, 27, 74, false},
        {"Monday    17:00-17:00   :00 ", 1700, 1700, 0, 0, true},
    };
    for (const auto& c : cases) {
        bridge.clear_calls();
        char text[30];
        std::memset(text, ' ', sizeof text);
        std::memcpy(text, c.text, 28);
        draw_schedule_bar(engine, text, c.start, c.end);
        const auto lines = texts(shell::REQ_LIST_ADD_LINE);
        ASSERT_EQ(lines.size(), 1u) << c.text;
        // Equal start and end leave only the ten-character day name. A full day is therefore
        // written 0 to 2400, which fills all 48 columns.
        EXPECT_EQ(lines[0], c.name_only ? std::string(c.text, 10) : bar_line(c.text, c.first, c.last))
            << c.text;
    }
}

TEST_F(ScheduleChartTest, TheWeekChartListsTheScaleTheDaysAndTheWeekTotal) {
    ChartEngine c(bridge, 2024, 3, 1, 10, 0);  // a Friday
    for (int d = 1; d <= 5; ++d) c.day(d, 900, 1700);
    c.word(248, 301);  // clocked in this morning
    bridge.clear_calls();
    EXPECT_EQ(c.run(3), 0);

    // Two characters an hour, 48 in all, on the same columns as the bars: the first 6 is at 39
    // (06:00), N at 51 (12:00), the second 6 at 63 (18:00).
    const std::string scale = std::string(27, ' ') + "0a| | | | | 6 | | | | | N | | | | | 6 | | | | | ";
    auto day = [&](const std::string& name) { return bar_line(name + " 9:00-17:00  8:00", 45, 60); };
    const std::vector<std::string> expected = {scale,
                                               day("Monday    "),
                                               day("Tuesday   "),
                                               day("Wednesday "),
                                               day("Thursday  "),
                                               day("Friday    "),
                                               "Saturday  ",
                                               "Sunday    ",
                                               std::string(22, ' ') + "40:00   "};
    EXPECT_EQ(texts(shell::REQ_LIST_ADD_LINE), expected);
    // Today's line is drawn as the list's current line (row day + 3), which is cleared after it.
    std::vector<std::string> order;
    // Keeps marks and lines in one sequence, since separate lists could not show that mark 7 comes
    // right before Friday and 9998 right after. The scale and the total appear as six blanks, the
    // start of their text.
    for (const auto& call : bridge.calls()) {
        if (call.code == shell::REQ_LIST_SET_MARK)
            order.push_back("mark " + std::to_string(platform::get_i16(
                                          reinterpret_cast<const std::uint8_t*>(call.raw.data()))));
        if (call.code == shell::REQ_LIST_ADD_LINE) order.push_back(call.text.substr(0, 6));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"      ", "Monday", "Tuesda", "Wednes", "Thursd", "mark 7",
                                               "Friday", "mark 9998", "Saturd", "Sunday", "      "}));

    // Monday over midnight and a Tuesday lunch: the total counts 08:00 + 00:45.
    ChartEngine two(bridge, 2024, 3, 1, 10, 0);
    two.day(1, 2200, 600);
    two.day(2, 1215, 1300);
    // A start of 0 leaves the day out of the chart and the total, while the bar function called
    // directly takes 0 as midnight.
    two.day(3, 0, 1700);  // no start: no schedule
    bridge.clear_calls();
    two.run(3);
    const auto lines = texts(shell::REQ_LIST_ADD_LINE);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], bar_line("Monday    22:00- 6:00  8:00", 71, 74));
    EXPECT_EQ(lines[3], "Wednesday ");
    EXPECT_EQ(lines[8], std::string(22, ' ') + " 8:45   ");

    // A week of more than 99 hours shows its hundreds in the column before.
    ChartEngine long_week(bridge, 2024, 3, 1, 10, 0);
    // Seven days of 00:01-23:59 are 7 x 23:58 = 167:46, so the total begins one column further
    // left, at 21.
    for (int d = 1; d <= 7; ++d) long_week.day(d, 1, 2359);
    bridge.clear_calls();
    long_week.run(3);
    const auto week = texts(shell::REQ_LIST_ADD_LINE);
    ASSERT_EQ(week.size(), 9u);
    EXPECT_EQ(week[8], std::string(21, ' ') + "167:46   ");
}

// The time left until the next start is compared with the allowance, and only a larger value
// warns: 30 minutes against 00:30 passes. At 17:30 the next 9:00 start is 15:30 away, so that
// warns too, while 9:10 is inside the shift and does not.
TEST_F(ScheduleChartTest, AnEarlyClockInBeyondTheAllowanceIsRefusedToANonManager) {
    struct Case {
        const char* what;
        std::int16_t start, end;
        int hour, minute;
        std::int16_t allowance;
        bool warned;
    } cases[] = {
        {"30 minutes early, 00:15 allowed", 900, 1700, 8, 30, 15, true},
        {"30 minutes early, 00:30 allowed", 900, 1700, 8, 30, 30, false},
        {"10 minutes early, 00:15 allowed", 900, 1700, 8, 50, 15, false},
        {"on time", 900, 1700, 9, 0, 0, false},
        {"late", 900, 1700, 9, 10, 0, false},
        {"a minute early, nothing allowed", 900, 1700, 8, 59, 0, true},
        {"night shift, 30 minutes early", 2200, 600, 21, 30, 15, true},
        // After today's end the next start is hours away: early too, by the rule.
        {"after the end", 900, 1700, 17, 30, 15, true},
        {"no start: no schedule", 0, 1700, 8, 30, 15, false},
    };
    for (const auto& k : cases) {
        // Friday 25 December 2026; the level and class decide the refusal.
        for (int who = 0; who < 3; ++who) {
            ChartEngine c(bridge, 2026, 12, 25, k.hour, k.minute);
            c.day(5, k.start, k.end);
            c.allowance(k.allowance);
            if (who == 1) c.word(74, 9);                             // a manager's own record
            if (who == 2) c.engine->state.order.employee_level = 1;  // a manager's approval
            bridge.clear_calls();
            const std::int16_t refused = c.run(1);
            EXPECT_EQ(refused, k.warned && who == 0 ? 1 : 0) << k.what << " who " << who;
            EXPECT_EQ(shown(shell::REQ_MESSAGE_BOX, "SEE SUPERVISOR to time IN"), k.warned) << k.what;
            EXPECT_EQ(shown(shell::REQ_TOP_FIELD_TEXT_1, "Early  TIME IN      "), k.warned) << k.what;
            if (k.warned) {
                EXPECT_EQ(field(c.engine->state.display.line4, 40),
                          "SEE SUPERVISOR to time IN               ");
            }
            EXPECT_FALSE(shown(shell::REQ_TOP_FIELD_TEXT_1, "Excess TIME Worked")) << k.what;
        }
    }
}

// Two checks: days between the date in and the date out, refused from two on, and time since the
// scheduled start against the shift's length. At 17:00 a 9:00-17:00 shift has run exactly 8:00 and
// passes; at 8:45 it counts as 23:45 and is refused. Dates are MMDD without a year, so a date in
// later than the date out belongs to the year before: 1230 to 102 is three days.
TEST_F(ScheduleChartTest, ClockOutChecksDaysOnAndTimePastTheSchedule) {
    struct Case {
        const char* what;
        int year, month, day, hour, minute;
        std::int16_t date_in, date_out;
        int schedule_day;  // 0 none
        std::int16_t start, end;
        std::int16_t level;
        const char* box;  // the first box; nullptr none
        bool excess;      // 738 on line 1
    } cases[] = {
        {"same day", 2026, 12, 25, 12, 0, 1225, 1225, 0, 0, 0, 0, nullptr, false},
        {"one day on", 2026, 12, 25, 12, 0, 1224, 1225, 0, 0, 0, 0, nullptr, false},
        {"no date in", 2026, 12, 25, 12, 0, 0, 1225, 0, 0, 0, 0, nullptr, false},
        {"two days on", 2026, 12, 25, 12, 0, 1223, 1225, 0, 0, 0, 0, "Excessive DAYS ON002", true},
        {"three days on", 2026, 12, 25, 12, 0, 1222, 1225, 0, 0, 0, 0, "Excessive DAYS ON003", true},
        {"three days, approved", 2026, 12, 25, 12, 0, 1222, 1225, 0, 0, 0, 9, nullptr, false},
        {"over New Year", 2027, 1, 2, 12, 0, 1230, 102, 0, 0, 0, 0, "Excessive DAYS ON003", true},
        // Into a leap year the date in still counts in the year before: two days.
        {"into a leap year", 2028, 1, 1, 12, 0, 1230, 101, 0, 0, 0, 0, "Excessive DAYS ON002", true},
        {"a hundred days", 2026, 4, 11, 12, 0, 101, 411, 0, 0, 0, 0, "Excessive DAYS ON100", true},
        {"past the end", 2026, 12, 25, 17, 30, 1225, 1225, 5, 900, 1700, 0, "TIME OUT Schedule problem",
         true},
        {"at the end", 2026, 12, 25, 17, 0, 1225, 1225, 5, 900, 1700, 0, nullptr, false},
        {"before the end", 2026, 12, 25, 16, 59, 1225, 1225, 5, 900, 1700, 0, nullptr, false},
        // A shift begun on Thursday is checked against Thursday's schedule.
        {"night past its end", 2026, 12, 25, 6, 30, 1224, 1225, 4, 2200, 600, 0, "TIME OUT Schedule problem",
         true},
        {"night within", 2026, 12, 25, 5, 45, 1224, 1225, 4, 2200, 600, 0, nullptr, false},
        // Before today's start the time since the start runs round the clock, by the rule.
        {"before the start", 2026, 12, 25, 8, 45, 1225, 1225, 5, 900, 1700, 0, "TIME OUT Schedule problem",
         true},
    };
    for (const auto& k : cases) {
        for (std::int16_t kind : {2, 3}) {
            ChartEngine c(bridge, k.year, k.month, k.day, k.hour, k.minute);
            c.word(248, k.date_in);
            c.word(250, k.date_out);
            if (k.schedule_day > 0) c.day(k.schedule_day, k.start, k.end);
            // Level 9 here suppresses the warning as well as the refusal, unlike the approval at
            // clock-in.
            c.engine->state.order.employee_level = k.level;
            bridge.clear_calls();
            const std::int16_t refused = c.run(kind);
            const bool warned = k.box != nullptr;
            EXPECT_EQ(refused, warned ? 1 : 0) << k.what << " kind " << kind;
            EXPECT_EQ(shown(shell::REQ_TOP_FIELD_TEXT_1, "Excess TIME Worked  "), k.excess) << k.what;
            const auto boxes = texts(shell::REQ_MESSAGE_BOX);
            if (kind == 3 || !warned) {
                EXPECT_TRUE(boxes.empty()) << k.what << " kind " << kind;
                EXPECT_FALSE(shown(shell::REQ_TOP_FIELD_TEXT_1, "Beep Active")) << k.what;
                continue;
            }
            ASSERT_FALSE(boxes.empty()) << k.what;
            // For days on only the first box is fixed; the schedule case below also fixes the
            // number and order of the boxes.
            EXPECT_EQ(boxes[0], k.box) << k.what;
            EXPECT_TRUE(shown(shell::REQ_TOP_FIELD_TEXT_1, "Beep Active")) << k.what;
            if (std::string(k.box) == "TIME OUT Schedule problem") {
                EXPECT_EQ(boxes, (std::vector<std::string>{"TIME OUT Schedule problem",
                                                           "SEE SUPERVISOR to time OUT"}));
                EXPECT_EQ(field(c.engine->state.display.line4, 40),
                          "SEE SUPERVISOR to time OUT              ");
            }
        }
    }
}

}  // namespace
}  // namespace pos::engine
