// The manager's clock actions: `*Tim` clocks the signed-on operator in or out once a manager
// approved it; the time-and-attendance screen changes the time in of an employee on shift, clocks
// an employee off or on at an entered time and date, opens the time queue files and the schedule
// editors.
#include "terminal/engine/labor/time_clock_actions.h"

#include <array>
#include <cstring>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/core/clock_hours.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/labor/checkout_record.h"
#include "terminal/engine/labor/checkout_slip.h"
#include "terminal/engine/labor/schedule_chart.h"
#include "terminal/engine/labor/schedule_editors.h"
#include "terminal/engine/labor/time_record.h"
#include "terminal/engine/labor/time_record_io.h"
#include "terminal/engine/labor/time_transactions.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {
// The routines' work stands in a namespace of its own: its names come first in its routines,
// whatever other files of the room define.
namespace clock_actions {

namespace er = employee_record;
namespace tr = employee_record::time;
namespace sr = employee_record::sales;

using Image = std::array<std::uint8_t, er::kImageSize>;

constexpr std::int16_t kClockSoftKeys = 7;
constexpr std::int16_t kEnterEmployee = 208;    // "Enter Employee Card#"
constexpr std::int16_t kNoTimeRecord = 77;      // "NO Employee time rcd"
constexpr std::int16_t kVerifyChoice = 341;     // "OK  To VERIFY Choice"
constexpr std::int16_t kImproperEdit = 743;     // "Improper EDIT       "
constexpr std::int16_t kChangeTimeOn = 810;     // "10 Change Time   ON "
constexpr std::int16_t kTimeEmployeeOff = 811;  // "11 Time Employee OFF"
constexpr std::int16_t kTimeEmployeeOn = 812;   // "12 Time Employee ON "
constexpr std::int16_t kOffToOn = 880;          // "Now OFF->ON  Allowed"
constexpr std::int16_t kOnToOff = 881;          // "Now ON->OFF  Allowed"
constexpr std::int16_t kAlreadyOn = 883;        // "Employee NOW --ON-- "
constexpr std::int16_t kTimeInChanged = 884;    // "Time IN Change Made?"
constexpr std::int16_t kChangeOnlyIfIn = 886;   // "Change IN only if IN"
constexpr std::int16_t kAlreadyOff = 888;       // "Employee NOW --OFF--"

constexpr std::int16_t kClockIn = 11;
constexpr std::int16_t kClockOut = 12;
constexpr std::int16_t kChangeTimeIn = 10;
constexpr std::int16_t kTimeOff = 11;
constexpr std::int16_t kTimeOn = 12;
constexpr std::int16_t kEditSchedule = 3;
constexpr std::int16_t kEditAllSchedules = 4;
constexpr std::int16_t kChartOnly = 3;
constexpr std::int16_t kRecordShown = 3;
constexpr std::int16_t kTimeInShown = 5;
constexpr std::int16_t kAsksTimeIn = 10;
constexpr std::int16_t kManagerLevel = 9;
constexpr std::int16_t kCheckoutSlip = 4;

constexpr std::uint8_t kClearKey = 20;
constexpr std::uint8_t kLeaveKey = 34;
constexpr int kNumberWidth = 4;
constexpr int kNameShown = 20;

// The prompt's modes, stepped by the Down Arrow key: the employee number, then the number of an
// employee whose records of a time queue file are edited.
enum class PromptMode { kEmployee, kTimeQueue, kTimeQueueQ };
constexpr std::int16_t kTimeQueueFile = 5;   // "TIME.QUE"
constexpr std::int16_t kTimeQueueQFile = 6;  // "TIMEQ.QUE"
constexpr char kTimeQueueName[] = "TIME.QUE  ";
constexpr char kTimeQueueQName[] = "TIMEQ.QUE ";

std::int16_t word(const std::uint8_t* r, std::size_t at) {
    return platform::get_i16(r + at);
}
void put_word(std::uint8_t* r, std::size_t at, std::int32_t v) {
    platform::put_i16(r + at, static_cast<std::int16_t>(v));
}
bool on_shift(const std::uint8_t* r) {
    return word(r, tr::kTimeOut) + word(r, tr::kDateOut) == 0;
}

bool manager_approved(const Engine& e) {
    return e.state.order.employee_level == kManagerLevel || e.state.orders.manager_mode == kManagerLevel;
}

void show_long_name(Engine& e, const std::uint8_t* r) {
    display_text(e, reinterpret_cast<const char*>(r + er::kLongName), kNameShown);
}

void write_record(Engine& e, const Image& record) {
    std::memcpy(e.state.server.record, record.data(), record.size());
    std::int16_t status = 1;
    write_server_record(e, status);
}

// A clock-in at `time` on `date`: a new shift without tips or time worked; the day and week hours
// stay as they are.
void start_shift(std::uint8_t* r, std::int16_t weekday) {
    put_word(r, tr::kOffShift, 0);
    put_word(r, tr::kClockInWeekday, weekday);
    platform::put_i32(r + tr::kDeclaredTips, 0);
    platform::put_i32(r + tr::kAllocatedTips, 0);
    put_word(r, tr::kTimeWorked, 0);
}

// A clock-out: the shift's time worked, added once to the day and the week hours.
void end_shift(Engine& e, std::uint8_t* r) {
    put_word(r, tr::kOffShift, 1);
    put_word(r, tr::kClockInWeekday, 0);
    std::int32_t worked = elapsed_hhmm(e, word(r, tr::kDateIn), word(r, tr::kTimeIn), word(r, tr::kDateOut),
                                       word(r, tr::kTimeOut));
    put_word(r, tr::kTimeWorked, hhmm_field(worked));
    for (std::size_t at : {tr::kDayHours, tr::kWeekHours}) {
        std::int32_t total = word(r, at);
        std::int32_t value = worked;
        add_hhmm(total, value);
        put_word(r, at, hhmm_field(total));
    }
}

// The employee's sales record after a manager's clock action: its clocked-in word is the weekday
// the time record holds (0 after a clock-out); a clock-in by choice 12 starts its day fields
// again. It stands in the operator record area and the sign-in save while the checkout of a
// clock-out is posted and its slip printed; the manager's own record is put back after.
void follow_sales_record(Engine& e, const char* number, std::int16_t choice, std::int16_t weekday) {
    char key[server_record::kKeySize];
    time_record_key(number, key);
    std::memcpy(key + 18, "0002", 4);
    std::int16_t status = 1;
    read_server_record(e, key, 1, status);
    if (status != 0) return;
    std::uint8_t* s = e.state.server.record;
    put_word(s, sr::kClockedIn, weekday);
    if (weekday > 0 && choice != kChangeTimeIn) {
        std::memset(s + sr::kDayFields, 0, er::kRecordNumber - sr::kDayFields);
        std::memset(s + sr::kTipsReported, 0, sr::kDayFields - sr::kTipsReported);
        put_word(s, sr::kDayWord86, 0);
        put_word(s, sr::kOpenOrderCount, 0);
        put_word(s, sr::kDayWord252, 0);
    }
    write_server_record(e, status);

    std::uint8_t* op = e.state.orders.employee;
    Image manager{};
    Image saved{};
    std::memcpy(manager.data(), op, manager.size());
    e.state.tables.read_bytes(Role::kManagerSignInSave, 0, static_cast<int>(saved.size()), saved.data());
    std::memcpy(op, e.state.server.record, er::kImageSize);
    e.state.tables.write_bytes(Role::kManagerSignInSave, 0, static_cast<int>(er::kImageSize), op);
    if (weekday == 0) {
        std::int16_t failed = 0;
        send_checkout_record(e, failed);
        // The manager's clock-out ends the employee's working day: no break title.
        const std::int16_t on_break = e.state.labor.on_break;
        e.state.labor.on_break = 0;
        print_checkout_slip(e, kCheckoutSlip);
        e.state.labor.on_break = on_break;
    }
    std::memcpy(op, manager.data(), manager.size());
    e.state.tables.write_bytes(Role::kManagerSignInSave, 0, static_cast<int>(saved.size()), saved.data());
}

enum class Entry { kEntered, kLeave };

// The time and the date of the change (the time in for choices 10 and 12, the time out for 11)
// into `record` and the server record buffer.
Entry enter_change(Engine& e, std::int16_t choice, Image& record) {
    std::int16_t start = choice == kChangeTimeIn ? kAsksTimeIn : 0;
    std::uint8_t key = 0;
    std::int16_t status = 0;
    std::int16_t time = start;
    enter_clock_time_or_date(e, 1, key, time, status);
    if (status != 0 || key == kLeaveKey) return Entry::kLeave;
    std::int16_t date = start;
    enter_clock_time_or_date(e, 2, key, date, status);
    if (status != 0 || key == kLeaveKey) return Entry::kLeave;
    if (choice == kTimeOff) {
        put_word(record.data(), tr::kTimeOut, time);
        put_word(record.data(), tr::kDateOut, date);
    } else {
        put_word(record.data(), tr::kTimeIn, time);
        put_word(record.data(), tr::kDateIn, date);
        put_word(record.data(), tr::kTimeOut, 0);
        put_word(record.data(), tr::kDateOut, 0);
    }
    std::memcpy(e.state.server.record, record.data(), record.size());
    return Entry::kEntered;
}

enum class Screen { kAgain, kLeave };

// Choices 10, 11 and 12 on the employee's time record just read (in the server record buffer).
Screen change_clock(Engine& e, std::int16_t choice, const char* number) {
    Image record{};
    std::memcpy(record.data(), e.state.server.record, record.size());
    const bool on = on_shift(record.data());
    if (choice == kChangeTimeIn && !on) {
        show_message_box(e, kChangeOnlyIfIn);
        return Screen::kAgain;
    }
    if (choice == kTimeOff && !on) {
        show_message_box(e, kAlreadyOff);
        return Screen::kAgain;
    }
    if (choice == kTimeOn && on) {
        show_message_box(e, kAlreadyOn);
        return Screen::kAgain;
    }
    const Image as_read = record;
    for (;;) {
        record = as_read;
        std::memcpy(e.state.server.record, record.data(), record.size());
        if (enter_change(e, choice, record) == Entry::kLeave) return Screen::kLeave;
        if (choice == kTimeOff) {
            show_time_record(e, kRecordShown);
            show_message_box(e, kOnToOff);
        } else {
            show_time_record(e, kTimeInShown);
            show_message_box(e, choice == kChangeTimeIn ? kTimeInChanged : kOffToOn);
        }
        if (ask_ok_cancel(e, kVerifyChoice) != kAnswerOk) return Screen::kAgain;
        const bool dated = word(record.data(), tr::kTimeIn) != 0 || word(record.data(), tr::kDateIn) != 0;
        if (!dated) {
            display_message(e, kImproperEdit);
            continue;
        }
        const ClockNow now = read_clock_now(e);
        std::int16_t weekday = 0;
        if (on_shift(record.data())) {
            weekday = now.weekday;
            start_shift(record.data(), weekday);
        } else {
            end_shift(e, record.data());
        }
        copy_job_block(record.data());
        write_record(e, record);
        follow_sales_record(e, number, choice, weekday);
        return Screen::kAgain;
    }
}

// The schedule of the employee just read (choice 3): the edited week is written once confirmed,
// the rest of the record as it was read.
void change_schedule(Engine& e) {
    Image record{};
    std::memcpy(record.data(), e.state.server.record, record.size());
    std::int16_t status = 1;
    edit_employee_schedule(e, status);
    if (status != 0) return;
    Image edited = record;
    std::memcpy(edited.data() + tr::kSchedule, e.state.server.record + tr::kSchedule, 28);
    if (ask_ok_cancel(e, kVerifyChoice) != kAnswerOk) return;
    write_record(e, edited);
}

// The prompt of the screen in its mode; the queue modes name their file on line 1.
void show_number_prompt(Engine& e, PromptMode mode, std::int16_t title) {
    display_message(e, title);
    if (mode != PromptMode::kEmployee) {
        char line1[kLine1];
        std::memset(line1, ' ', sizeof line1);
        const char* name = mode == PromptMode::kTimeQueue ? kTimeQueueName : kTimeQueueQName;
        std::memcpy(line1, name, std::strlen(name));
        display_text(e, line1, kLine1);
    }
    show_prompt(e, kEnterEmployee, ' ', kNumberWidth);
}

PromptMode next_mode(const Engine& e, PromptMode mode) {
    switch (mode) {
        case PromptMode::kEmployee:
            // The terminal mode setting keeps TIME.QUE out.
            return e.state.labor.settings.terminal_mode > 0 ? PromptMode::kTimeQueueQ
                                                            : PromptMode::kTimeQueue;
        case PromptMode::kTimeQueue:
            return PromptMode::kTimeQueueQ;
        case PromptMode::kTimeQueueQ:
            break;
    }
    return PromptMode::kEmployee;
}

void time_and_attendance(Engine& e, std::int16_t choice) {
    const std::int16_t title =
        choice == kTimeOff ? kTimeEmployeeOff : (choice == kTimeOn ? kTimeEmployeeOn : kChangeTimeOn);
    PromptMode mode = PromptMode::kEmployee;
    for (;;) {
        clear_list_view(e);
        select_soft_keys(e, kClockSoftKeys);
        show_number_prompt(e, mode, title);
        std::uint8_t key = 0;
        char text[24] = {};
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, kNumberWidth, 0, kFieldDigitsOrSign, text, length, outcome);
        if (outcome == kFieldKey10) {
            mode = next_mode(e, mode);
            continue;
        }
        if (key == kClearKey || key == kLeaveKey || outcome == kFieldIdle) return;
        bool digits = length == kNumberWidth;
        for (int i = 0; digits && i < kNumberWidth; ++i) digits = text[i] >= '0' && text[i] <= '9';
        if (!digits) continue;
        if (mode != PromptMode::kEmployee) {
            edit_time_queue_file(e, mode == PromptMode::kTimeQueue ? kTimeQueueFile : kTimeQueueQFile, text);
            continue;
        }
        if (!read_time_record_of(e, text)) {
            show_message_box(e, kNoTimeRecord);
            continue;
        }
        show_long_name(e, e.state.server.record);
        read_clock_now(e);
        std::int16_t refused = 0;
        show_time_record(e, choice);
        show_schedule_chart(e, kChartOnly, refused);
        if (choice == kEditSchedule) {
            change_schedule(e);
            continue;
        }
        if (change_clock(e, choice, text) == Screen::kLeave) return;
    }
}

void clock_in_out_body(Engine& e) {
    clear_list_view(e);
    select_soft_keys(e, kClockSoftKeys);
    hide_preset_panel(e);
    if (!manager_approved(e)) manager_sign_in(e);
    if (manager_approved(e)) {
        show_prompt(e, kEnterEmployee, ' ', kNumberWidth);
        const char* number = reinterpret_cast<const char*>(e.state.orders.employee + er::kNumber);
        if (!read_time_record_of(e, number)) {
            // The signed-on operator's record is read again to no end: the action is left.
            show_message_box(e, kNoTimeRecord);
        } else {
            Image record{};
            std::memcpy(record.data(), e.state.server.record, record.size());
            show_long_name(e, record.data());
            const ClockNow now = read_clock_now(e);
            const std::int16_t action = on_shift(record.data()) ? kClockOut : kClockIn;
            std::int16_t refused = 0;
            show_time_record(e, action);
            show_schedule_chart(e, kChartOnly, refused);
            std::uint8_t* r = record.data();
            if (action == kClockIn && ask_ok_cancel(e, kOffToOn) == kAnswerOk) {
                put_word(r, tr::kTimeIn, now.time);
                put_word(r, tr::kDateIn, now.date);
                put_word(r, tr::kTimeOut, 0);
                put_word(r, tr::kDateOut, 0);
                start_shift(r, now.weekday);
                copy_job_block(r);
                write_record(e, record);
            } else if (action == kClockOut && ask_ok_cancel(e, kOnToOff) == kAnswerOk) {
                put_word(r, tr::kDateOut, now.date);
                put_word(r, tr::kTimeOut, now.time);
                end_shift(e, r);
                copy_job_block(r);
                write_record(e, record);
            }
        }
    }
    show_preset_panel(e);
    clear_list_view(e);
    e.state.orders.manager_mode = 0;
}

}  // namespace clock_actions
}  // namespace

void clock_in_out_run(Engine& e) {
    clock_actions::clock_in_out_body(e);
}

void run_time_and_attendance(Engine& e, std::int16_t choice) {
    if (choice == clock_actions::kEditAllSchedules) {
        edit_all_schedules(e);
        return;
    }
    clock_actions::time_and_attendance(e, choice);
}

}  // namespace pos::engine
