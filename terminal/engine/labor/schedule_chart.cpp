/*
 * Draws the week held in the server record buffer as half-hour bars on the text list, then checks
 * the clock action against one day of it. Each day is read with schedule_time, drawn as one line
 * and added to a week total, and only then do the checks run and set refused. Times and lengths
 * are HHMM numbers, so 930 is 9:30 and they are added or subtracted through helpers. A start or
 * end of 0 means that the day has no schedule.
 */
#include "terminal/engine/labor/schedule_chart.h"

#include <cstring>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/core/clock_hours.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {
// The routines' work stands in a namespace of its own: its names come first in its routines,
// whatever other files of the room define.
namespace schedule_chart_parts {

namespace tr = employee_record::time;

// One character per half hour; the scale's first '0' (midnight) stands at column 27.
constexpr char kScale[] = "0a| | | | | 6 | | | | | N | | | | | 6 | | | | | 0";
// Column 27 is also the last of the 28 text characters, so a bar from midnight overwrites that
// one, which schedule_day_text leaves blank.
constexpr int kScaleAt = 27;
constexpr int kBarText = 28;
constexpr int kLastBarColumn = 75;
constexpr int kChartLine = 80;
constexpr int kListed = 75;
constexpr int kNameOnly = 10;
constexpr int kDayText = 30;
constexpr int kDayName = 9;
constexpr int kStartAt = 10;
constexpr int kDashAt = 15;
constexpr int kEndAt = 16;
constexpr int kLengthAt = 22;

constexpr std::int16_t kSundayName = 721;        // 722-727 Monday to Saturday
constexpr std::int16_t kScheduleProblem = 728;   // "TIME OUT Schedule problem"
constexpr std::int16_t kSeeSupervisorOut = 730;  // "SEE SUPERVISOR to time OUT"
constexpr std::int16_t kSeeSupervisorIn = 734;   // "SEE SUPERVISOR to time IN"
constexpr std::int16_t kExcessTime = 738;        // "Excess TIME Worked  "
constexpr std::int16_t kEarlyTimeIn = 739;       // "Early  TIME IN      "
constexpr int kSupervisorText = 40;
constexpr char kExcessiveDays[] = "Excessive DAYS ONxxx";
constexpr int kDaysAt = 17;
constexpr int kDaysDigits = 3;
constexpr std::int16_t kAlarm = 2;
constexpr std::int16_t kCurrentRowOffset = 3;
constexpr std::int16_t kNoCurrentRow = 9999;
constexpr std::size_t kAllowance = 30;  // in the clock parameters
constexpr std::int16_t kManagerClass = 9;
constexpr std::int16_t kManagerLevel = 9;
constexpr std::int32_t kDaysInYear = 365;
constexpr int kMostDaysOn = 2;

// An hour counts 100 in HHMM but 60 in minutes, so 40 is taken off per hour: 930 gives 930 - 360 =
// 570.
std::int32_t minutes_of(std::int32_t hhmm) {
    return hhmm - 40 * (hhmm / 100);
}

// A message of up to 40 characters in an OK box, its trailing blanks left out.
void supervisor_box(Engine& e, std::int16_t number, bool on_line4) {
    char text[kSupervisorText];
    get_message_text(e, number, kSupervisorText, text);
    // The trim stops at one character, so an all-blank message still gives the box a length of 1.
    int n = kSupervisorText;
    while (n > 1 && text[n - 1] == ' ') --n;
    show_long_text_box(e, text, static_cast<std::int16_t>(n));
    if (on_line4) display_text_line4(e, text, kSupervisorText);
}

// The text must have 28 readable characters. For 0900 to 1700, first is 18 and the length 480
// minutes, so 16 marks fill columns 45 to 60. A rest under half an hour gets no mark, and a bar
// running past midnight is cut after column 75.
void draw_schedule_bar_body(Engine& e, const char* text, std::int16_t start, std::int16_t end) {
    const std::int32_t first = minutes_of(start) / 30;
    const std::int32_t length = minutes_of(elapsed_hhmm(0, start, 0, end, 2000));
    const std::int32_t halves = length / 30;
    char line[kChartLine];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, text, kBarText);
    for (std::int32_t k = 0; k < halves; ++k) {
        const std::int32_t column = kScaleAt + first + k;
        if (column > kLastBarColumn) break;
        line[column] = 'x';
    }
    // A day of zero length passes only its first 10 characters, which drops the empty times from
    // the line.
    add_list_line(e, line, length == 0 ? kNameOnly : kListed);
}

void show_schedule_chart_body(Engine& e, std::int16_t kind, std::int16_t& refused) {
    const std::uint8_t* r = e.state.server.record;
    const ClockNow now = read_clock_now(e);
    const std::int16_t date_in = platform::get_i16(r + tr::kDateIn);
    const std::int16_t date_out = platform::get_i16(r + tr::kDateOut);
    // A shift that ran past midnight is checked against the day it began on. (Dates compared as
    // days: a shift from December 31 into January 1 ran past midnight too.)
    std::int16_t today = now.weekday;
    // The day before Monday (1) is Sunday (7). If either date is not set, the clock's weekday
    // stands.
    if (date_in > 0 && date_out > 0 && date_in != date_out)
        today = static_cast<std::int16_t>(today == 1 ? 7 : today - 1);

    char scale[kChartLine];
    std::memset(scale, ' ', sizeof scale);
    std::memcpy(scale + kScaleAt, kScale, sizeof kScale - 1);
    add_list_line(e, scale, kListed);

    std::int32_t week = 0;
    for (int day = 1; day <= 7; ++day) {
        const std::int16_t start = schedule_time(r, day, 0);
        const std::int16_t end = schedule_time(r, day, 1);
        const bool scheduled = start != 0 && end != 0;
        std::int32_t length = scheduled_length(start, end);
        char text[kDayText];
        schedule_day_text(e, r, day, text);
        add_hhmm(week, length);
        // The value day + 3 is in force only while today's line is added. Putting 9999 back right
        // after keeps the later days and the total from being added with it.
        if (day == today) set_list_value(e, static_cast<std::int16_t>(day + kCurrentRowOffset));
        // A day with only one of its times set is passed as 0 and 0, so it draws no bar instead of
        // one reaching to or from midnight.
        draw_schedule_bar_body(e, text, scheduled ? start : 0, scheduled ? end : 0);
        if (day == today) set_list_value(e, kNoCurrentRow);
    }
    char total[kDayText];
    std::memset(total, ' ', sizeof total);
    // The total starts at the column of the day lengths, with the blank column 21 before it free
    // for a third hour digit.
    format_hours_hhmm(total + kLengthAt, week);
    add_list_line(e, total, kDayText);

    const std::int16_t start = schedule_time(r, today, 0);
    const std::int16_t end = schedule_time(r, today, 1);
    const bool scheduled = start != 0 && end != 0;
    const std::int16_t level = e.state.order.employee_level;
    bool warned = false;
    if (kind == 1 && scheduled) {
        // The three lengths wrap past midnight. With a shift of 0900 to 1700 and a clock-in at
        // 0800, after is 1500, gap 1600 and early 100, so the employee is between shifts and one
        // hour early. At 1000, after is 1700 and exceeds the gap: the shift is running, and
        // without that test early would read as 2300.
        const std::int32_t after = elapsed_hhmm(0, end, 0, now.time, now.year);
        const std::int32_t gap = elapsed_hhmm(0, end, 0, start, now.year);
        const std::int32_t early = elapsed_hhmm(0, now.time, 0, start, now.year);
        const std::int16_t allowance = platform::get_i16(e.state.labor.clock_parameters + kAllowance);
        if (gap > after && early > allowance) {
            supervisor_box(e, kSeeSupervisorIn, true);
            display_message(e, kEarlyTimeIn);
            beep_until_clear(e, kAlarm);
            warned = true;
        }
    } else if (kind == 2 || kind == 3) {
        // A date in later in the year than today was in the year before (over New Year).
        // A record without a date in (0, not set) counts no days on.
        const int year_in = date_in > now.date ? now.year - 1 : now.year;
        std::int32_t days_on =
            date_in > 0 ? mmdd_day_number(now.date, now.year) - mmdd_day_number(date_in, year_in) : 0;
        // A difference below 0 means the span crosses New Year, so a year's days are added back.
        if (days_on < 0) days_on += kDaysInYear;
        // One day on still passes, so a shift begun yesterday gets the excess time test; two days
        // or more are excessive. Level 9 skips this limit but not the time test.
        if (level == kManagerLevel || days_on < kMostDaysOn) {
            const std::int32_t length = scheduled ? elapsed_hhmm(0, start, 0, end, now.year) : 0;
            // For 0900 to 1700 the length is 800; a clock-out at 1730 gives 830 and warns. A day
            // without a schedule does not warn here.
            if (scheduled && elapsed_hhmm(0, start, 0, now.time, now.year) > length) {
                if (kind == 2) {
                    supervisor_box(e, kScheduleProblem, false);
                    supervisor_box(e, kSeeSupervisorOut, true);
                }
                display_message(e, kExcessTime);
                if (kind == 2) beep_until_clear(e, kAlarm);
                warned = true;
            }
        } else {
            char text[sizeof kExcessiveDays];
            std::memcpy(text, kExcessiveDays, sizeof text);
            // The count replaces the three x's at columns 17 to 19, and the cap of 999 keeps it
            // within them.
            shell::short_to_field(static_cast<std::int16_t>(days_on > 999 ? 999 : days_on), text + kDaysAt,
                                  kDaysDigits);
            if (kind == 2) beep_message(e, text);
            display_message(e, kExcessTime);
            if (kind == 2) beep_until_clear(e, kAlarm);
            warned = true;
        }
    }
    // Approval lifts only the refusal: the messages above have already been shown. Either the
    // class in the record or the operator's level is enough, and refused is set on each call.
    const bool approved = platform::get_i16(r + employee_record::kClass) == kManagerClass || level >= 1;
    refused = warned && !approved ? 1 : 0;
}

}  // namespace schedule_chart_parts
}  // namespace

void draw_schedule_bar(Engine& e, const char* text, std::int16_t start, std::int16_t end) {
    schedule_chart_parts::draw_schedule_bar_body(e, text, start, end);
}

void show_schedule_chart(Engine& e, std::int16_t kind, std::int16_t& refused) {
    schedule_chart_parts::show_schedule_chart_body(e, kind, refused);
}

std::int16_t schedule_time(const std::uint8_t* record, int day, int end) {
    namespace tr = employee_record::time;
    // Each day takes four bytes, a start word and an end word, so the end of day 3 is at offset 8
    // + 2 = 10. The day is not checked and must be 1 to 7.
    return platform::get_i16(record + tr::kSchedule + 4 * static_cast<std::size_t>(day - 1) +
                             2 * static_cast<std::size_t>(end));
}

std::int16_t day_name_message(int day) {
    return static_cast<std::int16_t>(schedule_chart_parts::kSundayName + day % 7);
}

std::int32_t scheduled_length(std::int16_t start, std::int16_t end) {
    // Since 0 reads as no time, a shift ending at midnight has a length only when its end is
    // stored as 2400.
    return start != 0 && end != 0 ? elapsed_hhmm(0, start, 0, end, 2000) : 0;
}

void schedule_day_text(Engine& e, const std::uint8_t* record, int day, char* text) {
    using namespace schedule_chart_parts;
    const std::int16_t start = schedule_time(record, day, 0);
    const std::int16_t end = schedule_time(record, day, 1);
    // The buffer must hold 30 characters and gets no terminator. The blanks laid first separate
    // the fields, and the time editor relies on the start and end columns 10 and 16.
    std::memset(text, ' ', kDayText);
    get_message_text(e, day_name_message(day), kDayName, text);
    format_time_hhmm(start, text + kStartAt);
    text[kDashAt] = '-';
    format_time_hhmm(end, text + kEndAt);
    format_time_hhmm(static_cast<std::int16_t>(scheduled_length(start, end)), text + kLengthAt);
}

}  // namespace pos::engine
