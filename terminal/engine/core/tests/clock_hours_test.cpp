#include "terminal/engine/core/clock_hours.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

struct ElapsedCase {
    const char* what;
    std::int16_t date_in, time_in, date_out, time_out;
    int year;
    std::int32_t hhmm;
};

TEST(ClockHours, ElapsedTimeCountsTheDaysBetweenTheDates) {
    const ElapsedCase cases[] = {
        {"overnight", 1224, 2230, 1225, 615, 2026, 745},
        {"same moment", 1224, 800, 1224, 800, 2026, 0},
        {"25-hour shift", 1224, 800, 1225, 900, 2026, 2500},
        {"over New Year", 1231, 2300, 101, 100, 2027, 200},
        {"three days", 1222, 800, 1225, 900, 2026, 7300},
        {"February 29 of a leap year", 228, 2200, 301, 600, 2028, 3200},
        {"no February 29", 228, 2200, 301, 600, 2027, 800},
        {"a day shift", 1224, 900, 1224, 1730, 2026, 830},
        {"over 100 hours", 1220, 800, 1224, 1200, 2026, 10000},
        // The same date with the time out before the time in: taken as the next day's time out.
        {"time out before time in", 1224, 900, 1224, 800, 2026, 2300},
        // Without both dates an end before the start runs past midnight (the timed items).
        {"no dates overnight", 0, 2300, 0, 100, 2026, 200},
        {"no dates 22:30-06:15", 0, 2230, 0, 615, 2026, 745},
        {"no dates equal", 0, 800, 0, 800, 2026, 0},
        {"no dates 17:00-09:00", 0, 1700, 0, 900, 2026, 1600},
        {"on shift: date out 0", 1224, 2300, 0, 100, 2026, 200},
        {"midnight to 24:00", 0, 0, 0, 2400, 2026, 2400},
        {"a quarter hour", 0, 930, 0, 945, 2026, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(elapsed_hhmm(c.date_in, c.time_in, c.date_out, c.time_out, c.year), c.hhmm) << c.what;
}

TEST(ClockHours, AddingSignedHoursAndMinutes) {
    struct AddCase {
        std::int32_t total, value, total_out, value_out;
    } cases[] = {
        {3830, 745, 4615, 745}, {4615, -745, 3830, 745}, {0, 745, 745, 745},
        {30, -45, -15, 45},     {100, -130, -30, 130},   {-130, -30, -200, 30},
        {-745, 745, 0, 745},    {2359, 1, 2400, 1},      {3950, 15, 4005, 15},
    };
    for (const auto& c : cases) {
        std::int32_t total = c.total;
        std::int32_t value = c.value;
        add_hhmm(total, value);
        EXPECT_EQ(total, c.total_out) << c.total << " + " << c.value;
        EXPECT_EQ(value, c.value_out) << c.total << " + " << c.value;
    }
}

TEST(ClockHours, A16BitFieldHoldsAtMost327Hours59) {
    EXPECT_EQ(hhmm_field(745), 745);
    EXPECT_EQ(hhmm_field(32759), 32759);
    EXPECT_EQ(hhmm_field(72000), 32759);  // 720 hours: a shift left open for 30 days
    EXPECT_EQ(hhmm_field(-72000), -32759);
}

class ClockHoursEngineTest : public EngineTest {};

TEST_F(ClockHoursEngineTest, TheClockGivesTimeDateWeekdayAndTheYearOfTheDates) {
    testing::FakeEngineClock new_year(2027, 1, 1, 1, 5, 0);
    InstalledEngine e(bridge, new_year);
    const ClockNow now = read_clock_now(e);
    EXPECT_EQ(now.time, 105);
    EXPECT_EQ(now.date, 101);
    EXPECT_EQ(now.weekday, 5);  // 1 January 2027 is a Friday
    EXPECT_EQ(now.year, 2027);
    // The dates of a shift over New Year count in the clock's year.
    EXPECT_EQ(elapsed_hhmm(e, 1231, 2300, 101, 100), 200);
    // In 2028, a leap year, February 28 to March 1 is two days.
    testing::FakeEngineClock leap(2028, 3, 1, 6, 0, 0);
    InstalledEngine e2(bridge, leap);
    read_clock_now(e2);
    EXPECT_EQ(elapsed_hhmm(e2, 228, 2200, 301, 600), 3200);
}

}  // namespace
}  // namespace pos::engine
