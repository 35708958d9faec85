// The calendar's day arithmetic, and the business-day date's next day on the days the clocks
// change.
#include "common/calendar/calendar_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/testsupport/pinned_clock.h"
#include "common/calendar/business_day.h"

namespace pos::calendar {
namespace {

struct DayCase {
    CalendarDate from;
    CalendarDate next;
};

TEST(CalendarDate, NextAndPreviousDayRollOverMonthsYearsAndLeapDays) {
    const DayCase cases[] = {
        {{2005, 7, 4}, {2005, 7, 5}},   {{2005, 4, 30}, {2005, 5, 1}},  {{2005, 12, 31}, {2006, 1, 1}},
        {{2024, 2, 28}, {2024, 2, 29}}, {{2024, 2, 29}, {2024, 3, 1}},  {{2023, 2, 28}, {2023, 3, 1}},
        {{1900, 2, 28}, {1900, 3, 1}},  {{2000, 2, 28}, {2000, 2, 29}}, {{2099, 12, 31}, {2100, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(next_day(c.from), c.next) << c.from.year << "-" << c.from.month << "-" << c.from.day;
        EXPECT_EQ(previous_day(c.next), c.from) << c.next.year << "-" << c.next.month << "-" << c.next.day;
    }
}

TEST(CalendarDate, MonthMovesCutTheDayToTheMonthsLength) {
    EXPECT_EQ(add_months({2024, 1, 31}, 1), (CalendarDate{2024, 2, 29}));
    EXPECT_EQ(add_months({2023, 1, 31}, 1), (CalendarDate{2023, 2, 28}));
    EXPECT_EQ(add_months({2005, 12, 15}, 1), (CalendarDate{2006, 1, 15}));
    EXPECT_EQ(add_months({2005, 1, 15}, -1), (CalendarDate{2004, 12, 15}));
    EXPECT_EQ(add_months({2024, 2, 29}, 12), (CalendarDate{2025, 2, 28}));
    EXPECT_FALSE(is_valid({2023, 2, 29}));
    EXPECT_FALSE(is_valid({2023, 13, 1}));
    EXPECT_TRUE(is_valid({2024, 2, 29}));
}

// Local time in a zone whose clocks go forward on the second Sunday of March and back on the
// first Sunday of November (a rule that needs no zone files).
class ChangingClocks : public ::testing::Test {
  protected:
    ChangingClocks() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        ::tzset();
    }
    ~ChangingClocks() override {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(ChangingClocks, NextDayIsTheNextCalendarDayAlsoWhenTheDayHasTwentyFiveHours) {
    struct Case {
        int year, month, day;
        CalendarDate next;
    };
    // 5 November 2023 is the day the clocks go back; 12 March 2023 the day they go forward.
    const Case cases[] = {
        {2023, 11, 5, {2023, 11, 6}}, {2023, 3, 12, {2023, 3, 13}}, {2023, 11, 4, {2023, 11, 5}}};
    const std::time_t fall_back_midnight = platform::make_local_time(2023, 11, 5, 0, 0, 0);
    // The zone really has the long day: its midnight plus 24 hours is still the 5th.
    ASSERT_EQ(local_date(fall_back_midnight + 24 * 3600), (CalendarDate{2023, 11, 5}));
    for (const auto& c : cases) {
        BusinessDayDate date;
        date.SetDate(platform::make_local_time(c.year, c.month, c.day, 0, 0, 0));
        date.NextDay();
        EXPECT_EQ(date.date(), c.next) << c.month << "/" << c.day;
    }
}

TEST(BusinessDayDate, StartsOnTodayAndGoesFromNewYearsEveToTheNextYear) {
    testsupport::PinnedClock pinned(2005, 12, 31, 23, 59, 0);
    BusinessDayDate date;
    EXPECT_EQ(date.date(), (CalendarDate{2005, 12, 31}));
    date.SetDate(platform::clock().now());
    date.NextDay();
    EXPECT_EQ(date.date(), (CalendarDate{2006, 1, 1}));
}

}  // namespace
}  // namespace pos::calendar
