// The order-screen clock-in and clock-out of the signed-on operator: the time record changed and
// written back with a check that it holds the clock action, the job worked at clock-in, the end of
// the working day or a break at clock-out with the checkout record and the tips, then the operator
// record's clocked-in flag, its day fields and the checkout slips.
#include "terminal/engine/labor/shift_clock.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/core/clock_hours.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/labor/checkout_record.h"
#include "terminal/engine/labor/checkout_slip.h"
#include "terminal/engine/labor/labor_settings.h"
#include "terminal/engine/labor/schedule_chart.h"
#include "terminal/engine/labor/time_record.h"
#include "terminal/engine/labor/time_record_io.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

// The steps' own names, apart from the other clock files' (one unity build).
namespace shift_steps {

namespace er = employee_record;
namespace tr = employee_record::time;
namespace sr = employee_record::sales;

using Image = std::array<std::uint8_t, er::kImageSize>;

constexpr std::int16_t kClockIn = 1;
constexpr std::int16_t kClockOut = 2;
constexpr std::int16_t kWritten = 1;
constexpr std::int16_t kRefused = 2;

constexpr std::int16_t kClockSoftKeys = 6;
constexpr std::int16_t kOrderMenu = 2;
constexpr std::int16_t kJobLine = 172;    // "Job No. NNNN xxxx   "
constexpr std::int16_t kTimeOutText = 173;  // "Time Out"
constexpr std::int16_t kTimeInText = 174;   // "Time In"
constexpr std::int16_t kOrdersOpen = 76;    // "ORDERS   Remain open"
constexpr std::int16_t kNoTimeRecord = 77;  // "NO Employee time rcd"
constexpr std::int16_t kSeeSupervisor = 730;
constexpr std::int16_t kEndingDay = 736;  // "Are YOU ENDING DAY? "

constexpr std::uint8_t kClearKey = 20;
constexpr std::uint8_t kEnterKey = 13;
constexpr std::uint8_t kTipKey = '!';

constexpr char kLaborKey[] = "001901";
// The clock parameters: 40 bytes from the labor record's data byte 120 (the data begins after
// the 22-character key).
constexpr std::size_t kClockParameters = 22 + 120;
constexpr int kWriteRounds = 3;
constexpr int kReadBackTries = 3;

std::int16_t word(const std::uint8_t* r, std::size_t at) { return platform::get_i16(r + at); }
void put_word(std::uint8_t* r, std::size_t at, std::int32_t v) { platform::put_i16(r + at, static_cast<std::int16_t>(v)); }

bool blank_text(const std::uint8_t* p, std::size_t n) {
    return std::all_of(p, p + n, [](std::uint8_t c) { return c == ' ' || c == 0; });
}

bool read_time_record(Engine& e, Image& out) {
    if (!read_time_record_of(e, reinterpret_cast<const char*>(e.state.orders.employee + er::kNumber)))
        return false;
    std::memcpy(out.data(), e.state.server.record, out.size());
    return true;
}

void read_clock_parameters(Engine& e) {
    char key[server_record::kKeySize];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, kLaborKey, sizeof kLaborKey - 1);
    std::int16_t status = 1;
    read_server_record(e, key, 1, status);
    std::uint8_t* p = e.state.labor.clock_parameters;
    if (status == 0)
        std::memcpy(p, e.state.server.record + kClockParameters, sizeof e.state.labor.clock_parameters);
    else
        std::memset(p, 0, sizeof e.state.labor.clock_parameters);
}

int open_orders(const Engine& e) {
    int n = 0;
    for (int i = 0; i < sr::kOrderSlotCount; ++i)
        if (word(e.state.orders.employee, sr::kOrderSlots + 2 * static_cast<std::size_t>(i)) > 0) ++n;
    return n;
}

// The clock action as the fields it sets: applied to the record read, and recognised in a record
// that already holds it (written by an earlier round whose read-back differed elsewhere).
struct ClockAction {
    std::int16_t kind = kClockIn;
    std::int16_t time = 0;
    std::int16_t date = 0;
    std::int16_t weekday = 1;
    int year = 2000;
    std::int16_t facility = 0;
    // Clock-in: the job worked and its rate; clock-out: the day ends (1) or a break (0).
    std::int16_t job = 0;
    std::int32_t rate = 0;
    std::int16_t ends_day = 0;
    std::int32_t sales = 0;
    std::int16_t clock_out_copy = 0;
};

// A clock-in starts the day hours again on another date, the week hours in a later week (weeks
// run Monday to Sunday).
void restart_hours(std::uint8_t* r, const ClockAction& a) {
    const std::int16_t date_in = word(r, tr::kDateIn);
    if (date_in != a.date) put_word(r, tr::kDayHours, 0);
    if (date_in <= 0) {
        put_word(r, tr::kWeekHours, 0);
        return;
    }
    const int year_in = date_in > a.date ? a.year - 1 : a.year;
    const std::int32_t monday = mmdd_day_number(a.date, a.year) - (a.weekday - 1);
    if (mmdd_day_number(date_in, year_in) < monday) put_word(r, tr::kWeekHours, 0);
}

void apply_clock_in(std::uint8_t* r, const ClockAction& a) {
    copy_job_block(r);
    restart_hours(r, a);
    put_word(r, tr::kTimeIn, a.time);
    put_word(r, tr::kDateIn, a.date);
    put_word(r, tr::kTimeOut, 0);
    put_word(r, tr::kDateOut, 0);
    put_word(r, tr::kFacilityCode, a.facility);
    put_word(r, tr::kOffShift, 0);
    put_word(r, tr::kClockInWeekday, a.weekday);
    platform::put_i32(r + tr::kDeclaredTips, 0);
    platform::put_i32(r + tr::kAllocatedTips, 0);
    put_word(r, tr::kTimeWorked, 0);
    if (a.job > 0) put_word(r, tr::kLastJobBlock, a.job);
    platform::put_i32(r + tr::kShiftRate, a.rate);
}

void apply_clock_out(std::uint8_t* r, const ClockAction& a) {
    put_word(r, tr::kFacilityCode, a.facility);
    put_word(r, tr::kEndingDay, a.ends_day);
    put_word(r, tr::kTimeOut, a.time);
    put_word(r, tr::kDateOut, a.date);
    put_word(r, tr::kOffShift, 1);
    put_word(r, tr::kClockInWeekday, 0);
    put_word(r, tr::kClockOutCopy, a.clock_out_copy);
    put_word(r, tr::kTipsFromSuggestion, 0);
    platform::put_i32(r + tr::kDeclaredTips, 0);
    platform::put_i32(r + tr::kAllocatedTips, 0);
    platform::put_i32(r + tr::kSalesAtClockOut, a.sales);
    // The employee's own rate of the shift, stored at the clock-in; else the primary rate.
    if (platform::get_i32(r + tr::kShiftRate) <= 0)
        platform::put_i32(r + tr::kShiftRate, platform::get_i32(r + tr::kPrimaryRate));
    if (word(r, tr::kLastJobBlock) == 0) put_word(r, tr::kLastJobBlock, word(r, tr::kPrimaryJob));
    std::memmove(r + tr::kLastJobBlock + 2, r + tr::kJobBlock + 2, tr::kJobBlockSize - 2);
    std::int32_t worked =
        elapsed_hhmm(word(r, tr::kDateIn), word(r, tr::kTimeIn), a.date, a.time, a.year);
    put_word(r, tr::kTimeWorked, hhmm_field(worked));
    // The day and week hours grow by the shift once, at the write that ends it.
    for (std::size_t at : {tr::kDayHours, tr::kWeekHours}) {
        std::int32_t total = word(r, at);
        std::int32_t value = worked;
        add_hhmm(total, value);
        put_word(r, at, hhmm_field(total));
    }
}

void apply(std::uint8_t* r, const ClockAction& a) {
    if (a.kind == kClockIn)
        apply_clock_in(r, a);
    else
        apply_clock_out(r, a);
}

bool holds(const std::uint8_t* r, const ClockAction& a) {
    if (a.kind == kClockIn)
        return word(r, tr::kTimeIn) == a.time && word(r, tr::kDateIn) == a.date && word(r, tr::kOffShift) == 0 &&
               word(r, tr::kTimeOut) == 0 && word(r, tr::kDateOut) == 0;
    return word(r, tr::kTimeOut) == a.time && word(r, tr::kDateOut) == a.date && word(r, tr::kOffShift) == 1;
}

bool read_back(Engine& e, const char* key, Image& out) {
    for (int i = 0; i < kReadBackTries; ++i) {
        std::int16_t status = 1;
        read_server_record(e, key, 1, status);
        if (status == 0) {
            std::memcpy(out.data(), e.state.server.record, out.size());
            return true;
        }
    }
    return false;
}

// Writes the record and reads it back until it holds the clock action. A difference means
// another terminal wrote in between: its change is kept and the action applied again to it.
bool write_and_verify(Engine& e, Image record, const ClockAction& a) {
    char key[server_record::kKeySize];
    std::memcpy(key, record.data(), sizeof key);
    for (int round = 0; round < kWriteRounds; ++round) {
        std::memcpy(e.state.server.record, record.data(), record.size());
        std::int16_t status = 1;
        write_server_record(e, status);
        Image stored{};
        if (!read_back(e, key, stored)) return false;
        if (std::memcmp(stored.data(), record.data(), er::kRecordNumber) == 0) return true;
        if (holds(stored.data(), a)) return true;
        record = stored;
        apply(record.data(), a);
    }
    return false;
}

void show_name(Engine& e) {
    std::uint8_t* op = e.state.orders.employee;
    if (blank_text(op + er::kLongName, 24)) {
        std::memset(op + er::kLongName, ' ', 24);
        std::memcpy(op + er::kLongName, op + er::kShortName, 12);
    }
    char line[48];
    std::memcpy(line, op + er::kLongName, sizeof line);
    display_text_line4(e, line, sizeof line);
}

// The job line on line 4 and the list: the primary job and the jobs of the five entries.
void show_jobs(Engine& e, const std::uint8_t* r) {
    char message[20];
    get_message_text(e, kJobLine, 20, message);
    char line4[30];
    std::memset(line4, ' ', sizeof line4);
    std::memcpy(line4 + 10, message, 20);
    put_digits(line4 + 18, word(r, tr::kPrimaryJob) % 10000, 4);
    put_digits(line4 + 23, word(r, tr::kLastJobBlock) % 10000, 4);
    display_text_line4(e, line4, sizeof line4);
    char list[80];
    std::memset(list, ' ', sizeof list);
    std::memcpy(list, message, 20);
    std::memset(list + 8, ' ', 12);
    put_digits(list + 8, word(r, tr::kPrimaryJob) % 10000, 4);
    for (int i = 0; i < tr::kJobEntryCount; ++i) {
        const std::int16_t job = word(r, tr::kJobEntries + 4 * static_cast<std::size_t>(i));
        if (job > 0) put_digits(list + 13 + 6 * i, job % 10000, 4);
    }
    add_list_line(e, list, 60);
}

// The job worked and its rate: the primary job and rate, or a job entry whose number is typed
// (an entry's rate of 0 takes the primary rate).
void choose_job(Engine& e, const std::uint8_t* r, ClockAction& a) {
    a.job = word(r, tr::kPrimaryJob);
    a.rate = platform::get_i32(r + tr::kPrimaryRate);
    bool any = false;
    for (int i = 0; i < tr::kJobEntryCount; ++i)
        any = any || word(r, tr::kJobEntries + 4 * static_cast<std::size_t>(i)) > 0;
    if (!any) return;
    show_prompt(e, kJobLine, ' ', 4);
    set_keypad_prompt(e, 4, kJobLine);
    std::uint8_t key = 0;
    char text[24] = {};
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, 4, 0, kFieldDigitsOrSign, text, length, outcome);
    if (key == kClearKey || length <= 0) return;
    const int typed = field_digits(text, length);
    for (int i = 0; i < tr::kJobEntryCount; ++i) {
        const std::size_t at = tr::kJobEntries + 4 * static_cast<std::size_t>(i);
        if (word(r, at) > 0 && word(r, at) == typed) {
            a.job = word(r, at);
            // A job's rate counts in tenths of the primary rate's unit.
            const std::int16_t rate = word(r, at + 2);
            if (rate > 0) a.rate = static_cast<std::int32_t>(rate) * 10;
            return;
        }
    }
}

// The end of the working day at clock-out: keyed (Enter or '!') while the terminal mode is set,
// else asked. 1 ends the day, 0 a break, -1 cancelled, -2 orders still open (again when allowed).
int ask_ending_day(Engine& e) {
    if (e.state.labor.settings.terminal_mode != 0) {
        // The question stands on the prompt line and on the keypad, whose Enter ends the day;
        // CLEAR is the screen's own key.
        char question[kPromptLine];
        std::memset(question, ' ', sizeof question);
        get_message_text(e, kEndingDay, 20, question);
        show_prompt_text(e, question, kPromptLine);
        PromptPad pad(e, 1);
        for (;;) {
            const std::uint8_t key = read_key(e);
            if (key == kEnterKey || key == kTipKey) return 1;
            if (key == kClearKey) return -1;
        }
    }
    if (ask_yes_no(e, kEndingDay) != kAnswerYes) return 0;
    if (open_orders(e) == 0) return 1;
    show_message_box(e, kOrdersOpen);
    return -2;
}

void see_supervisor(Engine& e) {
    char text[40];
    get_message_text(e, kSeeSupervisor, 40, text);
    display_text_line4(e, text, sizeof text);
    show_long_text_box(e, text, 40);
}

}  // namespace shift_steps

void run_shift_clock(Engine& e, std::int16_t kind, std::int16_t& result) {
    using namespace shift_steps;
    result = 0;
    LaborState& labor = e.state.labor;
    for (;;) {
        clear_list_view(e);
        char blanks[30];
        std::memset(blanks, ' ', sizeof blanks);
        show_prompt_text(e, blanks, sizeof blanks);
        select_soft_keys(e, kClockSoftKeys);
        const ClockNow now = read_clock_now(e);
        show_name(e);
        display_message(e, kind == kClockIn ? kTimeInText : kTimeOutText);
        read_clock_parameters(e);
        if (kind == kClockOut && open_orders(e) > 0) {
            show_message_box(e, kOrdersOpen);
            if (labor.settings.open_orders_allowance <= 0) return;
        }
        ClockAction a;
        a.kind = kind;
        a.time = now.time;
        a.date = now.date;
        a.weekday = now.weekday;
        a.year = now.year;
        a.facility = labor.settings.facility_code;
        bool again = false;
        Image record{};
        for (;;) {
            if (!read_time_record(e, record)) {
                show_message_box(e, kNoTimeRecord);
                result = kRefused;
                return;
            }
            std::int16_t refused = 0;
            if (kind == kClockIn) {
                Image shown = record;
                apply_clock_in(shown.data(), a);
                labor.ending_day = word(record.data(), tr::kEndingDay);
                show_jobs(e, shown.data());
                std::memcpy(e.state.server.record, shown.data(), shown.size());
                show_time_record(e, 1);
                show_schedule_chart(e, 1, refused);
                if (refused == 1 || ask_ok_cancel(e, kTimeInText) != kAnswerOk) {
                    result = kRefused;
                    return;
                }
                choose_job(e, record.data(), a);
                break;
            }
            Image shown = record;
            put_word(shown.data(), tr::kTimeOut, a.time);
            put_word(shown.data(), tr::kDateOut, a.date);
            std::memcpy(e.state.server.record, shown.data(), shown.size());
            show_time_record(e, 2);
            show_schedule_chart(e, 2, refused);
            if (refused == 1 || ask_ok_cancel(e, kTimeOutText) != kAnswerOk) {
                result = kRefused;
                return;
            }
            const int day = ask_ending_day(e);
            if (day == -1) {
                result = kRefused;
                return;
            }
            if (day == -2) {
                if (labor.settings.open_orders_allowance > 0) continue;
                return;
            }
            a.ends_day = static_cast<std::int16_t>(day);
            a.sales = platform::get_i32(e.state.orders.employee + sr::kSales);
            a.clock_out_copy = word(e.state.orders.employee, sr::kMiscellaneous);
            labor.ending_day = a.ends_day;
            labor.on_break = a.ends_day == 1 ? 0 : 1;
            apply_clock_out(record.data(), a);
            if (a.ends_day == 1) {
                std::int16_t failed = 0;
                send_checkout_record(e, failed);
                if (tips_tracked(e) && allocate_and_declare_tips(e, record.data()) == TipDeclaration::kStartAgain)
                    again = true;
            }
            break;
        }
        if (again) continue;
        if (kind == kClockIn) apply_clock_in(record.data(), a);
        if (!write_and_verify(e, record, a)) {
            see_supervisor(e);
            result = kRefused;
            return;
        }
        if (kind == kClockOut) {
            std::int16_t out = 0;
            sign_on_server(e, 3, out);
        }
        result = kWritten;
        return;
    }
}

namespace {

void declare_after_shift_clock(Engine& e, std::int16_t kind, std::int16_t result) {
    using namespace shift_steps;
    if (result == 0) {
        show_function_key_menu(e, kOrderMenu);
        return;
    }
    if (result != kWritten) return;
    std::uint8_t* op = e.state.orders.employee;
    const LaborState& labor = e.state.labor;
    if (kind == kClockIn) {
        // A new working day: the day fields of the operator record start again.
        if (labor.ending_day == 1) {
            std::memset(op + sr::kDayFields, 0, er::kRecordNumber - sr::kDayFields);
            if (word(op, sr::kZeroAtClockIn) == 1) std::memset(op + sr::kTipsReported, 0, sr::kDayFields - sr::kTipsReported);
            put_word(op, sr::kDayWord86, 0);
            put_word(op, sr::kOpenOrderCount, 0);
            put_word(op, sr::kDayWord252, 0);
        }
        put_word(op, sr::kClockedIn, 1);
    } else {
        put_word(op, sr::kClockedIn, 0);
        int copies = 0;
        if (labor.on_break == 1) {
            copies = 1;
        } else {
            const std::int16_t code = word(op, sr::kCheckoutCopies);
            if (code >= 1 && code <= 5) copies = code == 3 ? 1 : code;
        }
        for (int i = 0; i < copies; ++i) print_checkout_slip(e, 4);
    }
    std::memcpy(e.state.server.record, op, er::kImageSize);
    std::int16_t out = 0;
    write_server_record(e, out);
}

}  // namespace

void run_tip_declaration_run(Engine& e, std::int16_t kind, std::int16_t& result) {
    run_shift_clock(e, kind, result);
    declare_after_shift_clock(e, kind, result);
    // "Time In" / "Time Out" on line 1 names the clock action while it runs; the operator signs
    // off after it, and the next one's screens are not his.
    display_message(e, 0);
}

}  // namespace pos::engine
