/*
 * Takes typed schedule times into time records, either for the week of the record in the server
 * record buffer or for one weekday across the employees of a report. The week editor changes only
 * the buffer and does not write the record. The other path collects employee entries from the
 * report's lines, lists them by pages, and reads, changes and writes one record per edit. Both use
 * the same time prompt, where status 0 means a time was taken and the returned key tells why one
 * was not. The server record buffer is shared, so reading an employee's record replaces the one
 * before.
 */
#include "terminal/engine/labor/schedule_editors.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/core/clock_hours.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/labor/schedule_chart.h"
#include "terminal/engine/labor/time_record_io.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {
// The routines' work stands in a namespace of its own: its names come first in its routines,
// whatever other files of the room define.
namespace schedule_editor_parts {

namespace er = employee_record;
namespace tr = employee_record::time;

constexpr std::int16_t kTimeInMessage = 174;   // "Time In"
constexpr std::int16_t kTimeOutMessage = 173;  // "Time Out"
constexpr std::int16_t kDayOfWeek = 746;       // "Day of week         "
// "Department SELECTION", "Job        SELECTION", "Task       SELECTION", "Division   SELECTION",
// "Class      SELECTION", "ALL Empl.  SELECTION".
constexpr std::int16_t kSelections[] = {817, 822, 823, 824, 825, 826};
constexpr std::int16_t kEmployeeReport = 4;
constexpr std::int16_t kScheduleSoftKeys = 7;
constexpr std::int16_t kScheduleMenu = 8;
constexpr std::int16_t kChartOnly = 3;

constexpr std::uint8_t kClearKey = 20;
constexpr std::uint8_t kLeaveKey = 34;
constexpr std::uint8_t kEndKey = '!';
constexpr std::uint8_t kEditKey = 6;
constexpr std::uint8_t kListAgainKey = 26;
constexpr char kTimeMask = 'T';
constexpr int kTimeWidth = 4;
constexpr int kSelectionWidth = 4;

constexpr int kDayText = 30;
constexpr int kStartAt = 10;
constexpr int kEndAt = 16;

// The employee report's lines hold up to three entries of 40 characters, the employee's number
// first.
constexpr int kEntryColumns[] = {1, 41, 81};
constexpr int kEntry = 40;
constexpr int kMostEntries = 250;
constexpr int kPage = 15;
constexpr int kLowestEmployee = 101;
constexpr int kHighestEmployee = 9999;
// The employee's line: number, the short name's first 8 characters, start, end and length.
constexpr int kLineNameAt = 5;
constexpr int kLineName = 8;
constexpr int kLineStartAt = 13;
constexpr int kLineEndAt = 19;
constexpr int kLineLengthAt = 24;

// This must stay in step with schedule_time, which reads the same words: the end of day 2 is at 4
// + 2 = 6 bytes into the schedule.
std::size_t schedule_at(int day, int end) {
    return tr::kSchedule + 4 * static_cast<std::size_t>(day - 1) + 2 * static_cast<std::size_t>(end);
}

// 00:00-23:59, and 24:00 for the end of a day.
bool valid_schedule_time(std::int16_t hhmm) {
    // The hour test alone would turn away 2400, so it is let in by name; 2430 and 1260 both fail.
    return (hhmm / 100 <= 23 && hhmm % 100 <= 59) || hhmm == 2400;
}

// The input field also accepts a sign, so a full-length entry can still hold something other than
// digits.
bool digits_only(const char* text, int n) {
    for (int i = 0; i < n; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

void enter_time_body(Engine& e, std::int16_t kind, std::uint8_t& key, std::int16_t& value,
                     std::int16_t& status) {
    // Only four digits that make no valid time, such as 1275, ask again. A shorter entry such as
    // 930 returns status 1, so 9:30 has to be typed as 0930.
    for (;;) {
        show_prompt(e, kind == 1 ? kTimeInMessage : kTimeOutMessage, kTimeMask, kTimeWidth);
        char text[24] = {};
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kTimeWidth, 0, kFieldDigitsOrSign, text, length, outcome);
        // A key that ends the field still counts as an entry, except Clear, which drops what was
        // typed.
        const bool ended = outcome == kFieldDone || (outcome == kFieldEnded && key != kClearKey);
        if (!ended || length != kTimeWidth || !digits_only(text, kTimeWidth)) {
            // The value is left untouched here; the caller looks at the key to tell an abandoned
            // entry from an empty one.
            status = 1;
            return;
        }
        const auto entered = static_cast<std::int16_t>(field_digits(text, kTimeWidth));
        if (!valid_schedule_time(entered)) continue;
        char line1[kLine1];
        std::memcpy(line1, e.state.display.line1, sizeof line1);
        format_time_hhmm(entered, line1 + (kind == 1 ? kStartAt : kEndAt));
        display_text(e, line1, kLine1);
        value = entered;
        status = 0;
        return;
    }
}

void edit_week_body(Engine& e, std::int16_t& status) {
    std::uint8_t* r = e.state.server.record;
    std::int32_t total = 0;
    for (int day = 1; day <= 7; ++day) {
        char text[kDayText];
        schedule_day_text(e, r, day, text);
        display_text(e, text, kDayText);
        std::uint8_t key = 0;
        std::int16_t start = 0;
        // Despite its name this holds the prompt's status: 0 when a time was taken, 1 when not.
        std::int16_t entered = 1;
        enter_time_body(e, 1, key, start, entered);
        if (entered != 0) {
            // The End key at a start prompt skips the remaining days but still lists the total and
            // returns status 0. Clear returns status 1 at once, while days changed earlier stay
            // changed in the buffer.
            if (key == kEndKey) break;
            if (key == kClearKey) {
                status = 1;
                return;
            }
            continue;  // nothing entered: the day keeps its schedule
        }
        std::int16_t end = 0;
        enter_time_body(e, 2, key, end, entered);
        if (entered != 0) {
            if (key == kClearKey) {
                status = 1;
                return;
            }
            // A start without an end is dropped, and the loop goes on to the next day; the End key
            // has no special effect at this prompt.
            continue;
        }
        // The two words are stored only after both times were accepted, so a half-finished entry
        // leaves the day as it was.
        platform::put_i16(r + schedule_at(day, 0), start);
        platform::put_i16(r + schedule_at(day, 1), end);
        std::int32_t length = scheduled_length(start, end);
        add_hhmm(total, length);
        // The list is emptied before the chart is drawn again, or the charts of successive days
        // would pile up. The chart's refusal has no meaning while editing and is ignored.
        clear_list_view(e);
        std::int16_t refused = 0;
        show_schedule_chart(e, kChartOnly, refused);
    }
    // The total of the days just edited; a week past 99 hours takes the column before.
    char line[6];
    std::memset(line, ' ', sizeof line);
    // Formatting starts at the second character to leave room for a third hour digit: 4530 is
    // listed as five characters, 10000 as six.
    format_hours_hhmm(line + 1, total);
    if (line[0] == ' ')
        add_list_line(e, line + 1, 5);
    else
        add_list_line(e, line, 6);
    status = 0;
}

int entry_number(const char* entry) {
    // Blanks are let through for numbers shorter than four digits. Any other character gives 0,
    // which lies below the lowest employee number, so headings and text are passed over by the
    // callers' range checks.
    for (int i = 0; i < 4; ++i)
        if ((entry[i] < '0' || entry[i] > '9') && entry[i] != ' ') return 0;
    return field_digits(entry, 4);
}

void update_day_body(Engine& e, std::int16_t mode, const char* entry, std::int16_t start, std::int16_t end,
                     std::int16_t day, std::int16_t& status) {
    // Failure is set first, so each early return below reports it without further code.
    status = 1;
    const int number = entry_number(entry);
    if (number < kLowestEmployee || number > kHighestEmployee || day < 1 || day > 7) return;
    char digits[4];
    put_digits(digits, number, 4);
    // The read brings this employee's record into the server record buffer, so a change is made on
    // the record just read and the other fields are written back as they were read.
    if (!read_time_record_of(e, digits)) return;
    std::uint8_t* r = e.state.server.record;
    // Mode 2 stores the given times and writes the record; with mode 1 the start and end arguments
    // are not used.
    if (mode == 2) {
        platform::put_i16(r + schedule_at(day, 0), start);
        platform::put_i16(r + schedule_at(day, 1), end);
        std::int16_t written = 1;
        write_server_record(e, written);
    }
    // The times are taken from the record again, so the line shows what it holds in both modes.
    const std::int16_t s = schedule_time(r, day, 0);
    const std::int16_t t = schedule_time(r, day, 1);
    char line[kEntry];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, digits, 4);
    std::memcpy(line + kLineNameAt, r + er::kShortName, kLineName);
    format_time_hhmm(s, line + kLineStartAt);
    format_time_hhmm(t, line + kLineEndAt);
    format_time_hhmm(static_cast<std::int16_t>(scheduled_length(s, t)), line + kLineLengthAt);
    // Line 4 shows the whole line; on the list the day's bar begins at column 28, over the
    // length's last digit.
    display_text_line4(e, line, kDayText);
    // As in the week chart, a day with one time missing is drawn without a bar.
    const bool scheduled = s != 0 && t != 0;
    draw_schedule_bar(e, line, scheduled ? s : 0, scheduled ? t : 0);
    status = 0;
}

// The employee entries of the report lines (memory table 6) whose number is an employee's.
std::vector<std::string> report_entries(Engine& e) {
    std::vector<std::string> entries;
    const int lines = e.state.reports.line_count;
    char line[CheckLine::kSize];
    for (int n = 1; n <= lines && static_cast<int>(entries.size()) < kMostEntries; ++n) {
        e.state.tables.read(Role::kDocumentLines, n, line);
        for (int column : kEntryColumns) {
            const int number = entry_number(line + column);
            if (number < kLowestEmployee || number > kHighestEmployee) continue;
            // An entry near the right edge may have fewer than 40 characters left in the line.
            // Only those are copied and the rest is padded with blanks, so each entry can be read
            // at its full 40.
            const int n_chars = column + kEntry <= CheckLine::kSize ? kEntry : CheckLine::kSize - column;
            std::string entry(line + column, static_cast<std::size_t>(n_chars));
            entry.resize(kEntry, ' ');
            entries.push_back(entry);
            // This leaves only the column loop; the condition of the line loop then stops the
            // reading at 250 entries.
            if (static_cast<int>(entries.size()) >= kMostEntries) break;
        }
    }
    return entries;
}

// Lists one page of entries; the ones whose record was found are walked.
std::vector<int> list_page(Engine& e, const std::vector<std::string>& entries, int first, std::int16_t day) {
    // The result holds indexes into entries, not list rows. If entry 16 on the second page has no
    // record, the page gives 15, 17, 18 and so on, and the walk does not stop at 16.
    clear_list_view(e);
    std::vector<int> shown;
    for (int i = first; i < first + kPage && i < static_cast<int>(entries.size()); ++i) {
        std::int16_t status = 1;
        update_day_body(e, 1, entries[static_cast<std::size_t>(i)].data(), 0, 0, day, status);
        if (status == 0) shown.push_back(i);
    }
    return shown;
}

// The walk through the listed employees of weekday `day`.
void walk_entries(Engine& e, const std::vector<std::string>& entries, std::int16_t day) {
    // A page on which no record was found gives an empty walk and moves straight on to the next
    // page.
    for (int first = 0; first < static_cast<int>(entries.size()); first += kPage) {
        std::vector<int> shown = list_page(e, entries, first, day);
        for (std::size_t k = 0; k < shown.size();) {
            const std::string& entry = entries[static_cast<std::size_t>(shown[k])];
            show_prompt_text(e, entry.data(), kPromptLine);
            const std::uint8_t key = read_key(e);
            if (key == kClearKey || key == kLeaveKey) return;
            if (key == kListAgainKey) {
                // The position k is kept when the page is listed again. The new list may be
                // shorter, so the loop tests k against its size before using it.
                shown = list_page(e, entries, first, day);
                continue;
            }
            if (key == kEditKey) {
                std::uint8_t last = 0;
                std::int16_t start = 0;
                std::int16_t end = 0;
                std::int16_t status = 1;
                // The end is asked only after a valid start, and the record is changed only after
                // both. Whatever the outcome, the walk then moves to the next employee.
                enter_time_body(e, 1, last, start, status);
                if (status == 0) enter_time_body(e, 2, last, end, status);
                // Listing the page left another employee's record in the buffer, so
                // update_day_body finds this one again by the number at the front of the entry.
                if (status == 0) update_day_body(e, 2, entry.data(), start, end, day, status);
            }
            ++k;
        }
    }
}

enum class Selection { kList, kLeave };

// The selections asked for the day: the Down Arrow passes each, a value starts the list.
Selection ask_selections(Engine& e) {
    for (std::int16_t message : kSelections) {
        show_prompt(e, message, ' ', kSelectionWidth);
        std::uint8_t key = 0;
        char text[24] = {};
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kSelectionWidth, 0, kFieldDigitsOrSign, text, length, outcome);
        if (outcome == kFieldKey10) continue;
        if (key == kClearKey || key == kLeaveKey || outcome == kFieldIdle) return Selection::kLeave;
        // An empty entry ended by some other key falls through to the next selection; after the
        // last one the list starts anyway.
        if (length > 0) return Selection::kList;
    }
    return Selection::kList;
}

void edit_all_body(Engine& e) {
    clear_list_view(e);
    select_soft_keys(e, kScheduleSoftKeys);
    // The operator's own number is placed in the report state before the report is made.
    e.state.reports.sub_code = static_cast<std::int16_t>(
        field_digits(reinterpret_cast<const char*>(e.state.orders.employee + er::kNumber), 4));
    show_server_report(e, kEmployeeReport);
    show_function_key_menu(e, kScheduleMenu);
    if (e.state.reports.line_count <= 0) return;
    // The entries are copied out once, so the walks that follow do not depend on the report lines
    // staying in the table.
    const std::vector<std::string> entries = report_entries(e);
    // The first suggestion is today. Down Arrow takes the day as it stands and skips the
    // selections, so after one walk it repeats the weekday chosen last.
    std::int16_t day = read_clock_now(e).weekday;
    for (;;) {
        show_prompt(e, kDayOfWeek, ' ', 1);
        std::uint8_t key = 0;
        char text[24] = {};
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, 1, 0, kFieldDigitsOrSign, text, length, outcome);
        if (outcome != kFieldKey10) {
            if (key == kClearKey || key == kLeaveKey || outcome == kFieldIdle) return;
            // Anything but a single digit from 1 to 7 asks for the day again.
            if (length != 1 || text[0] < '1' || text[0] > '7') continue;
            day = static_cast<std::int16_t>(text[0] - '0');
            display_message(e, day_name_message(day));
            if (ask_selections(e) == Selection::kLeave) return;
        }
        // Leaving the walk comes back to the day question, where Clear or the Leave key ends the
        // editor.
        walk_entries(e, entries, day);
    }
}

}  // namespace schedule_editor_parts
}  // namespace

// The time record must already be in the server record buffer, as nothing here reads it.
void edit_employee_schedule(Engine& e, std::int16_t& status) {
    schedule_editor_parts::edit_week_body(e, status);
}

void enter_schedule_time(Engine& e, std::int16_t kind, std::uint8_t& key, std::int16_t& value,
                         std::int16_t& status) {
    schedule_editor_parts::enter_time_body(e, kind, key, value, status);
}

// The entry needs only four readable characters, the employee's number. After a successful call
// the server record buffer holds that employee's record, whichever the mode.
void update_employee_day_schedule(Engine& e, std::int16_t mode, const char* entry, std::int16_t start,
                                  std::int16_t end, std::int16_t day, std::int16_t& status) {
    schedule_editor_parts::update_day_body(e, mode, entry, start, end, day, status);
}

void edit_all_schedules(Engine& e) {
    schedule_editor_parts::edit_all_body(e);
}

}  // namespace pos::engine
