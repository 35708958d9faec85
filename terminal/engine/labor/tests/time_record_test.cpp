#include "terminal/engine/labor/time_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

// The time record of employee 1004 in the server record buffer; offsets as the record's layout
// gives them.
class TimeRecordTest : public EngineTest {
  protected:
    void SetUp() override {
        load_messages_1_300(engine);
        load_messages_495_898(engine);
        std::uint8_t* r = engine.state.server.record;
        std::memset(r, 0, 258);
        std::memcpy(r, "191004                ", 22);
        std::memcpy(r + 22, "DANA BRIGHTWATER        ", 24);
        std::memcpy(r + 46, "DANA        ", 12);
    }
    void word(int at, std::int16_t value) { platform::put_i16(engine.state.server.record + at, value); }
    // time in, date in, time out, date out, off-shift flag, day and week hours.
    void shift(std::int16_t time_in, std::int16_t date_in, std::int16_t time_out, std::int16_t date_out,
               std::int16_t off, std::int16_t day, std::int16_t week) {
        word(244, time_in);
        word(248, date_in);
        word(246, time_out);
        word(250, date_out);
        word(82, off);
        word(240, day);
        word(238, week);
    }
    std::vector<std::string> list_lines() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) out.push_back(c.text);
        return out;
    }
    std::string line1() const { return field(engine.state.display.line1, 30); }
};

TEST_F(TimeRecordTest, OneLineShowsTheClockOrTheRecordsTimeIn) {
    shift(2230, 1224, 0, 0, 0, 0, 0);
    show_time_record(engine, 1);  // the clock: 1 March, 10:00
    show_time_record(engine, 5);
    EXPECT_EQ(list_lines(), (std::vector<std::string>{"Time In  10:00  3/01", "Time In  22:30 12/24"}));
}

TEST_F(TimeRecordTest, TwoLinesAtClockOutShowTheShiftAddedWithoutChangingTheRecord) {
    // Clocking out: time out and date out set, the off-shift flag still 0.
    shift(2230, 1224, 615, 1225, 0, 0, 3830);
    std::uint8_t before[258];
    std::memcpy(before, engine.state.server.record, 258);
    show_time_record(engine, 2);

    // The third column's hours end before the mark (column 70) that lights the line.
    const std::string a =
        "Time  In 22:30 12/24  Time DAY   7:45" + std::string(18, ' ') + "Time DAY   7:45^" + std::string(4, ' ');
    const std::string b =
        "Time Out  6:15 12/25  Time Worked    7:45 " + std::string(13, ' ') + "Time WEEK 46:15" + std::string(5, ' ');
    ASSERT_EQ(list_lines(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(std::memcmp(before, engine.state.server.record, 258), 0)
        << "a display never changes the record";
    EXPECT_EQ(field(engine.state.labor.time_lines[0], 75), a);
    EXPECT_EQ(field(engine.state.labor.time_lines[1], 75), b);
    // Line 4: the shift state over the first 20 characters, then 30 characters from the long name.
    EXPECT_EQ(field(engine.state.display.line4, 50), "Now ON Shift        DANA BRIGHTWATER        DANA  ");
}

// A long name padded with NULs, as a record written field by field has it: line 4 still goes out
// with its 50 characters, so that the field shows this employee's line and nothing before it.
TEST_F(TimeRecordTest, LineFourGoesOutWholeForANameEndedByNuls) {
    std::uint8_t* r = engine.state.server.record;
    std::memset(r + 22, 0, 36);
    std::memcpy(r + 22, "JONES MARY", 10);
    std::memcpy(r + 46, "JONES MARY", 10);
    shift(900, 1225, 0, 0, 0, 0, 0);
    show_time_record(engine, 3);
    const auto sent = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "Now ON Shift        JONES MARY              JONES ");
}

TEST_F(TimeRecordTest, TwoLinesShowTheHoursByShiftState) {
    struct Case {
        const char* what;
        std::int16_t time_in, date_in, time_out, date_out, off, day, week, kind;
        const char* shown_out;   // B 9-19, blank before the clock-out
        const char* worked;      // B 36-40
        const char* day_hours;   // A 32-36
        const char* week_hours;  // B 65-69
        int marked;              // 0 line A, 1 line B
        const char* state;
    } cases[] = {
        // Written off shift: the stored hours already hold the shift.
        {"off shift", 2230, 1224, 615, 1225, 1, 745, 4615, 2, " 6:15 12/25", " 7:45", " 7:45", "46:15", 0,
         "Now OFF Shift       "},
        // On shift: nothing worked yet and no time out shown; the second line is marked, kind 10 marks the first. The
        // mark (column 70) stands after the hours, never over them.
        {"on shift", 900, 1225, 0, 0, 0, 130, 2000, 2, "           ", "  :00", " 1:30", "20:00", 1, "Now ON Shift        "},
        {"on shift kind 10", 900, 1225, 0, 0, 0, 130, 2000, 10, "           ", "  :00", " 1:30", "20:00", 0,
         "Now ON Shift        "},
        // The days between the dates count: a 25-hour shift.
        {"25 hours", 800, 1224, 900, 1225, 0, 0, 1000, 2, " 9:00 12/25", "25:00", "25:00", "35:00", 0,
         "Now ON Shift        "},
        // A long week takes the column before its hours.
        {"123 hours", 800, 1224, 900, 1225, 0, 0, 9800, 2, " 9:00 12/25", "25:00", "25:00", "123:00", 0,
         "Now ON Shift        "},
    };
    for (const auto& c : cases) {
        bridge.clear_calls();
        shift(c.time_in, c.date_in, c.time_out, c.date_out, c.off, c.day, c.week);
        show_time_record(engine, c.kind);
        const auto lines = list_lines();
        ASSERT_EQ(lines.size(), 2u) << c.what;
        const std::string& a = lines[0];
        const std::string& b = lines[1];
        EXPECT_EQ(b.substr(0, 9), "Time Out ") << c.what;
        EXPECT_EQ(b.substr(9, 11), c.shown_out) << c.what;
        EXPECT_EQ(b.substr(36, 5), c.worked) << c.what;
        EXPECT_EQ(a.substr(32, 5), c.day_hours) << c.what;
        const std::string week = c.week_hours;
        EXPECT_EQ(b.substr(70 - week.size(), week.size()), week) << c.what;
        EXPECT_EQ(a.substr(55, 15), "Time DAY  " + std::string(c.day_hours).substr(0, 5)) << c.what;
        EXPECT_EQ(a[70] == '^', c.marked == 0) << c.what;
        EXPECT_EQ(b[70] == '^', c.marked == 1) << c.what;
        EXPECT_EQ(field(engine.state.display.line4, 20), c.state) << c.what;
    }
}

// The entry of a time or date: scripted keys through the field input.
class ClockEntryTest : public TimeRecordTest {
  protected:
    struct Result {
        std::uint8_t key = 0;
        std::int16_t value = 0;
        std::int16_t status = -1;
    };
    Result enter(std::int16_t kind, std::int16_t value, const std::string& keys) {
        bridge.clear_calls();
        bridge.type(keys);
        bridge.stop_after_empty_reads(50);
        Result r;
        r.value = value;
        enter_clock_time_or_date(engine, kind, r.key, r.value, r.status);
        return r;
    }
    // How often the prompt was put up fresh (before any digit was typed over its mask).
    int prompts(const std::string& text) const {
        int n = 0;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3))
            if (c.text.rfind(text, 0) == 0) ++n;
        return n;
    }
};

TEST_F(ClockEntryTest, TimesAndDatesOutsideTheClockAreAskedAgain) {
    shift(2230, 1224, 615, 1225, 1, 0, 0);  // off shift: the entry is for the time in
    struct Case {
        std::int16_t kind;
        const char* typed;
        bool taken;
    } cases[] = {
        {1, "0000", true},  {1, "0930", true},  {1, "1200", true},  {1, "2359", true},  {1, "2400", true},
        {1, "2401", false}, {1, "2460", false}, {1, "1260", false}, {1, "1261", false}, {1, "0060", false},
        {1, "2500", false}, {1, "9999", false}, {2, "0101", true},  {2, "1224", true},  {2, "1231", true},
        {2, "0229", true},  {2, "0430", true},  {2, "1301", false}, {2, "0015", false}, {2, "0230", false},
        {2, "0431", false}, {2, "0132", false}, {2, "0100", false}, {2, "0000", false},
    };
    for (const auto& c : cases) {
        // A refused value is followed by one that is always taken.
        const std::string good = c.kind == 1 ? "0815" : "0704";
        const Result r = enter(c.kind, 0, std::string(c.typed) + (c.taken ? "" : good));
        const std::int16_t expected = static_cast<std::int16_t>(std::stoi(c.taken ? c.typed : good));
        EXPECT_EQ(r.status, 0) << c.typed;
        EXPECT_EQ(r.value, expected) << c.typed;
        EXPECT_EQ(prompts(c.kind == 1 ? "HHMM  Enter TIME IN " : "mmdd  Enter DATE IN "), c.taken ? 1 : 2)
            << c.typed;
        EXPECT_EQ(bridge.keys_left(), 0u) << c.typed;
    }
}

TEST_F(ClockEntryTest, TheEnteredTimeIsShownOnLineOne) {
    shift(900, 1225, 0, 0, 0, 0, 0);  // on shift: the entry is for the time out
    Result r = enter(1, 0, "1730");
    EXPECT_EQ(r.value, 1730);
    EXPECT_EQ(prompts("HHMM  Enter TIME OUT"), 1);
    EXPECT_EQ(line1(), "Time Out    17:30 mm/dd       ");
    // A date shows in the place of the template's date.
    r = enter(2, 0, "1224");
    EXPECT_EQ(r.value, 1224);
    EXPECT_EQ(prompts("mmdd  Enter DATE OUT"), 1);
    EXPECT_EQ(line1(), "Time Out    17:30 12/24       ");
    // Starting value 10 asks for the time in.
    r = enter(1, 10, "0000");
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(prompts("HHMM  Enter TIME IN "), 1);
    EXPECT_EQ(line1(), "Time In       :00 mm/dd       ");
}

TEST_F(ClockEntryTest, NextTakesTheClockClearCancelsOrStartsAgain) {
    shift(2230, 1224, 615, 1225, 1, 0, 0);
    Result r = enter(1, 0, "\x0e");  // Next: the clock's time, 10:00 on 1 March
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.value, 1000);
    r = enter(2, 0, "\x0e");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.value, 301);
    // CLEAR with nothing typed cancels; the key is returned.
    r = enter(1, 555, "\x14");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.key, 20);
    EXPECT_EQ(r.value, 555);
    // CLEAR after some digits starts again.
    r = enter(1, 0,
              "12\x14"
              "0930");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.value, 930);
    EXPECT_EQ(prompts("HHMM  Enter TIME IN "), 2);
    // Fewer than four digits are asked again.
    r = enter(1, 0, "930\r0930");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.value, 930);
    EXPECT_EQ(prompts("HHMM  Enter TIME IN "), 2);
}

}  // namespace
}  // namespace pos::engine
