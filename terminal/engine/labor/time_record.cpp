#include "terminal/engine/labor/time_record.h"

#include <cstring>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/core/clock_hours.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {
// The routines' work stands in a namespace of its own: its names come first in its routines,
// whatever other files of the room define.
namespace time_record_parts {

namespace tr = employee_record::time;

constexpr std::int16_t kTimeInMessage = 174;      // "Time In"
constexpr std::int16_t kTimeOutMessage = 173;     // "Time Out"
constexpr std::int16_t kTimeInLabel = 168;        // "Time  In H"
constexpr std::int16_t kTimeWorkedMessage = 171;  // "Time Worked   HHMM  "
constexpr std::int16_t kDayHoursMessage = 741;    // "Time DAY  HH:MM"
constexpr std::int16_t kWeekHoursMessage = 742;   // "Time WEEK HH:MM"
constexpr std::int16_t kNowOnShift = 744;
constexpr std::int16_t kNowOffShift = 745;
constexpr std::int16_t kTimeInPrompt = 790;   // "HHMM  Enter TIME IN " and 791 the date
constexpr std::int16_t kTimeOutPrompt = 792;  // "HHMM  Enter TIME OUT" and 793 the date

constexpr int kLabel = 10;
constexpr int kTimeAt = 9;
constexpr int kDateAt = 15;
constexpr int kShortLine = 20;
constexpr int kLine = 80;
constexpr int kListed = 75;
constexpr int kHoursText = 15;
constexpr int kHoursAt = 10;
constexpr int kWorkedText = 20;
constexpr int kWorkedAt = 14;
constexpr int kSecondColumn = 22;
// The third column ends before the list's mark column (70), which would stand over the tens of
// its hours.
constexpr int kThirdColumn = 55;
constexpr int kMarkColumn = 70;
constexpr char kMark = '^';
constexpr int kShiftStatus = 20;
constexpr int kNameAt = 20;
constexpr int kNameLength = 30;
constexpr std::int16_t kMarkFirstLine = 10;
constexpr std::int16_t kAsksTimeIn = 10;

constexpr int kEntryLine1At = 12;
constexpr char kEntryTemplate[] = "HH:MM mm/dd";
constexpr int kEntryDateAt = 18;
constexpr int kEntryLabel = 12;
constexpr std::uint8_t kNextKey = 14;
constexpr std::uint8_t kEnterKey = 13;
constexpr int kEntryWidth = 4;
constexpr char kTimeMask[] = "MMHH";
constexpr char kDateMask[] = "mmdd";
constexpr int kCorrectionLabelAt = 10;

std::int16_t record_word(const std::uint8_t* r, std::size_t at) {
    return platform::get_i16(r + at);
}

bool all_digits(const char* text, int n) {
    for (int i = 0; i < n; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// 00:00-23:59, and 24:00 for the end of a day.
bool valid_time(std::int16_t hhmm) {
    const int hours = hhmm / 100;
    const int minutes = hhmm % 100;
    return (hours <= 23 && minutes <= 59) || hhmm == 2400;
}

// A month 1-12 and a day within it; February 29 is taken (the year is not asked).
bool valid_date(std::int16_t mmdd) {
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int month = mmdd / 100;
    const int day = mmdd % 100;
    return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

void show_time_record_body(Engine& e, std::int16_t kind) {
    const std::uint8_t* r = e.state.server.record;
    const std::int16_t time_in = record_word(r, tr::kTimeIn);
    const std::int16_t date_in = record_word(r, tr::kDateIn);
    if (kind == 1 || kind == 5) {
        char line[kShortLine];
        std::memset(line, ' ', sizeof line);
        get_message_text(e, kTimeInMessage, kLabel, line);
        std::int16_t time = time_in;
        std::int16_t date = date_in;
        if (kind == 1) {
            const ClockNow now = read_clock_now(e);
            time = now.time;
            date = now.date;
        }
        format_time_hhmm(time, line + kTimeAt);
        format_date_mmdd(date, line + kDateAt);
        add_list_line(e, line, kShortLine);
        return;
    }
    const std::int16_t time_out = record_word(r, tr::kTimeOut);
    const std::int16_t date_out = record_word(r, tr::kDateOut);
    char a[kLine];
    char b[kLine];
    std::memset(a, ' ', sizeof a);
    std::memset(b, ' ', sizeof b);
    get_message_text(e, kTimeInLabel, kLabel, a);
    format_time_hhmm(time_in, a + kTimeAt);
    format_date_mmdd(date_in, a + kDateAt);
    get_message_text(e, kTimeOutMessage, kLabel, b);
    // Not clocked out yet: no time out to show (a "  :00  0/00" would read as one at midnight).
    if (date_out != 0) {
        format_time_hhmm(time_out, b + kTimeAt);
        format_date_mmdd(date_out, b + kDateAt);
    }

    const std::int32_t worked = date_out == 0 ? 0 : elapsed_hhmm(e, date_in, time_in, date_out, time_out);
    get_message_text(e, kTimeWorkedMessage, kWorkedText, b + kSecondColumn);
    format_hours_hhmm(b + kSecondColumn + kWorkedAt, worked);

    // The stored hours grow once per shift, at the write that ends it: while the record is still
    // on shift the shift's time is shown added, the record itself stays as read.
    std::int32_t day = record_word(r, tr::kDayHours);
    std::int32_t week = record_word(r, tr::kWeekHours);
    if (record_word(r, tr::kOffShift) == 0) {
        std::int32_t added = worked;
        add_hhmm(day, added);
        add_hhmm(week, added);
    }
    get_message_text(e, kDayHoursMessage, kHoursText, a + kSecondColumn);
    format_hours_hhmm(a + kSecondColumn + kHoursAt, day);
    std::memcpy(a + kThirdColumn, a + kSecondColumn, kHoursText);
    get_message_text(e, kWeekHoursMessage, kHoursText, b + kThirdColumn);
    format_hours_hhmm(b + kThirdColumn + kHoursAt, week);

    const bool on_shift = time_out + date_out == 0;
    if (kind == kMarkFirstLine || !on_shift)
        a[kMarkColumn] = kMark;
    else
        b[kMarkColumn] = kMark;
    add_list_line(e, a, kListed);
    add_list_line(e, b, kListed);
    LaborState& l = e.state.labor;
    std::memcpy(l.time_lines[0], a, kLine);
    std::memcpy(l.time_lines[1], b, kLine);

    std::memset(a, ' ', kShiftStatus);
    get_message_text(e, record_word(r, tr::kOffShift) == 1 ? kNowOffShift : kNowOnShift, kShiftStatus, a);
    std::memcpy(a + kNameAt, r + employee_record::kLongName, kNameLength);
    display_text_line4(e, a, kLine4);
}

// The entry of a time (HHMM) or a date (MMDD) with the prompt line given; a time shows `label`
// and "HH:MM mm/dd" on line 1 first, and the value entered goes into that line. Key 14 takes
// the clock's time or date; an empty entry ended by another key than Enter cancels.
void enter_hhmm_or_mmdd(Engine& e, bool date, std::int16_t label, const char* prompt_line, std::uint8_t& key,
                        std::int16_t& value, std::int16_t& status) {
    if (!date) {
        char line1[kLine1];
        std::memset(line1, ' ', sizeof line1);
        get_message_text(e, label, kEntryLabel, line1);
        std::memcpy(line1 + kEntryLine1At, kEntryTemplate, sizeof kEntryTemplate - 1);
        display_text(e, line1, kLine1);
    }
    for (;;) {
        show_prompt_text(e, prompt_line, kPromptLine);
        char text[kEntryWidth];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kEntryWidth, 0, kFieldDigitsOrWeight, text, length, outcome);
        std::int16_t entered = 0;
        if (outcome == kFieldControlKey && key == kNextKey) {
            const ClockNow now = read_clock_now(e);
            entered = date ? now.date : now.time;
        } else if (outcome == kFieldEnded && length == 0 && key != kEnterKey) {
            status = 1;
            return;
        } else if (length == kEntryWidth && all_digits(text, kEntryWidth) &&
                   (outcome == kFieldDone || outcome == kFieldEnded)) {
            entered = static_cast<std::int16_t>(shell::field_to_int(text, kEntryWidth));
            if (!(date ? valid_date(entered) : valid_time(entered))) continue;
        } else {
            // CLEAR after some digits starts again; a short entry or another key asks again.
            continue;
        }
        char line1[kLine1];
        std::memcpy(line1, e.state.display.line1, sizeof line1);
        if (date)
            format_date_mmdd(entered, line1 + kEntryDateAt);
        else
            format_time_hhmm(entered, line1 + kEntryLine1At);
        display_text(e, line1, kLine1);
        value = entered;
        status = 0;
        return;
    }
}

void enter_clock_time_or_date_body(Engine& e, std::int16_t kind, std::uint8_t& key, std::int16_t& value,
                                   std::int16_t& status) {
    const std::uint8_t* r = e.state.server.record;
    const bool off_shift = record_word(r, tr::kTimeOut) + record_word(r, tr::kDateOut) > 0;
    const bool for_time_in = off_shift || value == kAsksTimeIn;
    const bool date = kind == 2;
    const std::int16_t prompt =
        static_cast<std::int16_t>((for_time_in ? kTimeInPrompt : kTimeOutPrompt) + (date ? 1 : 0));
    char prompt_line[kPromptLine];
    std::memset(prompt_line, ' ', sizeof prompt_line);
    get_message_text(e, prompt, kShortLine, prompt_line);
    enter_hhmm_or_mmdd(e, date, for_time_in ? kTimeInMessage : kTimeOutMessage, prompt_line, key, value,
                       status);
}

// A correction's entry: the mask and, at column 10, "Time In" (value 1) or "Time Out" on the
// prompt line.
void enter_time_or_date_body(Engine& e, std::int16_t kind, std::uint8_t& key, std::int16_t& value,
                             std::int16_t& status) {
    const bool date = kind == 2 || kind == 4;
    const std::int16_t label = value == 2 ? kTimeOutMessage : kTimeInMessage;
    char prompt_line[kPromptLine];
    std::memset(prompt_line, ' ', sizeof prompt_line);
    std::memcpy(prompt_line, date ? kDateMask : kTimeMask, 4);
    get_message_text(e, label, kPromptLine - kCorrectionLabelAt, prompt_line + kCorrectionLabelAt);
    enter_hhmm_or_mmdd(e, date, label, prompt_line, key, value, status);
}

}  // namespace time_record_parts
}  // namespace

void show_time_record(Engine& e, std::int16_t kind) {
    time_record_parts::show_time_record_body(e, kind);
}

void enter_clock_time_or_date(Engine& e, std::int16_t kind, std::uint8_t& key, std::int16_t& value,
                              std::int16_t& status) {
    time_record_parts::enter_clock_time_or_date_body(e, kind, key, value, status);
}

void enter_time_or_date(Engine& e, std::int16_t kind, std::uint8_t& key, std::int16_t& value,
                        std::int16_t& status) {
    time_record_parts::enter_time_or_date_body(e, kind, key, value, status);
}

}  // namespace pos::engine
