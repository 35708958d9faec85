/*
 * Turns HHMM numbers into plain minutes, calculates there and turns the result back, because HHMM
 * arithmetic does not carry at 60. Elapsed time also counts the days between two MMDD dates when
 * both are set. Where the engine's two-digit clock fields are needed, read_clock_now has them
 * refreshed first, while the elapsed_hhmm without a year argument uses the year as it was last
 * stored.
 */
#include "terminal/engine/core/clock_hours.h"

#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/engine.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// An hour is worth 100 in HHMM but 60 in minutes, so 40 comes off for each hour: 1730 - 40 * 17 =
// 1050.
std::int32_t hhmm_to_minutes(std::int32_t hhmm) {
    return hhmm - 40 * (hhmm / 100);
}

// Days from 1 January of year 0 to the MMDD date of `year` (a day past its month's end counts on).
std::int64_t day_count(int year, std::int16_t mmdd) {
    const int month = mmdd / 100;
    const int day = mmdd % 100;
    const std::int64_t y = year - 1;
    std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month && m <= 12; ++m)
        days += kMonthDays[m - 1] + (m == 2 && leap_year(year) ? 1 : 0);
    return days + day;
}

std::int32_t minutes_to_hhmm(std::int64_t minutes) {
    const std::int64_t magnitude = minutes < 0 ? -minutes : minutes;
    // The sign goes on the finished number: -90 minutes gives -(100 + 30) = -130.
    const std::int64_t hhmm = (magnitude / 60) * 100 + magnitude % 60;
    return static_cast<std::int32_t>(minutes < 0 ? -hhmm : hhmm);
}

}  // namespace

std::int32_t elapsed_hhmm(std::int16_t date_in, std::int16_t time_in, std::int16_t date_out,
                          std::int16_t time_out, int year) {
    const std::int32_t start = hhmm_to_minutes(time_in);
    std::int32_t end = hhmm_to_minutes(time_out);
    if (date_in > 0 && date_out > 0) {
        // A date in later in the year than the date out was in the year before (a shift over New
        // Year's Eve).
        const int year_in = date_in > date_out ? year - 1 : year;
        // 1231 at 2200 to 0101 at 0600 with year 2025: the date in falls in 2024, the days differ
        // by 1, and 1440 + 360 - 1320 = 480 minutes gives 800.
        const std::int64_t minutes =
            (day_count(year, date_out) - day_count(year_in, date_in)) * kMinutesPerDay + end - start;
        // A time out before the time in on the same day cannot be a shift: it is taken as the
        // next day's, as without dates.
        if (minutes >= 0) return minutes_to_hhmm(minutes);
    }
    if (end < start) end += kMinutesPerDay;
    return minutes_to_hhmm(end - start);
}

std::int32_t elapsed_hhmm(const Engine& e, std::int16_t date_in, std::int16_t time_in, std::int16_t date_out,
                          std::int16_t time_out) {
    const int yy = shell::field_to_int(e.state.clock.year, 2);
    return elapsed_hhmm(date_in, time_in, date_out, time_out, yy <= 77 ? 2000 + yy : 1900 + yy);
}

void add_hhmm(std::int32_t& total, std::int32_t& value) {
    auto signed_minutes = [](std::int32_t hhmm) {
        return hhmm < 0 ? -hhmm_to_minutes(-hhmm) : hhmm_to_minutes(hhmm);
    };
    const std::int64_t sum = std::int64_t{signed_minutes(total)} + signed_minutes(value);
    // Made positive only after the sum has used its sign: total 100 with value -130 becomes -30,
    // and value is left at 130.
    if (value < 0) value = -value;
    total = minutes_to_hhmm(sum);
}

std::int16_t hhmm_field(std::int32_t hhmm) {
    if (hhmm > kLargestHhmmField) return kLargestHhmmField;
    if (hhmm < -kLargestHhmmField) return -kLargestHhmmField;
    return static_cast<std::int16_t>(hhmm);
}

ClockNow read_clock_now(Engine& e) {
    std::int16_t unused = 0;
    clock_service(e, kClockRead, unused);
    const ClockState& c = e.state.clock;
    ClockNow now;
    now.time =
        static_cast<std::int16_t>(shell::field_to_int(c.hour, 2) * 100 + shell::field_to_int(c.minute, 2));
    now.date =
        static_cast<std::int16_t>(shell::field_to_int(c.month, 2) * 100 + shell::field_to_int(c.day, 2));
    now.weekday = c.weekday;
    const int yy = shell::field_to_int(c.year, 2);
    now.year = yy <= 77 ? 2000 + yy : 1900 + yy;
    return now;
}

void format_hours_hhmm(char* at, std::int32_t hhmm) {
    const std::int16_t value = hhmm_field(hhmm);
    if (value < 10000) {
        format_time_hhmm(value, at);
        return;
    }
    // 12345 puts 123 into at[-1] to at[1], then ':' and 45, so the caller must own the byte before
    // the field.
    shell::int_to_field(static_cast<std::int16_t>(value / 100), at - 1, 3);
    at[2] = ':';
    shell::short_to_field(static_cast<std::int16_t>(value % 100), at + 3, 2);
}

// Only the last two digits of the year get through, and date_to_day_number reads them as
// 1978-2077, so a year outside that span is counted as another one.
std::int32_t mmdd_day_number(std::int16_t mmdd, int year) {
    char mmddyy[6];
    shell::short_to_field(static_cast<std::int16_t>(mmdd / 100), mmddyy, 2);
    shell::short_to_field(static_cast<std::int16_t>(mmdd % 100), mmddyy + 2, 2);
    shell::short_to_field(static_cast<std::int16_t>(year % 100), mmddyy + 4, 2);
    return date_to_day_number(mmddyy);
}

}  // namespace pos::engine
