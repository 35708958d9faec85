#include "terminal/engine/backoffice/employee_maintenance.h"

#include <array>
#include <cstring>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/backoffice/record_fields.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/order_swipe.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/labor/checkout_slip.h"
#include "terminal/engine/labor/schedule_chart.h"
#include "terminal/engine/labor/time_record.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

// The maintenance steps' own names, apart from the other back-office files' (one unity build).
namespace staff {

namespace er = employee_record;
namespace sr = employee_record::sales;

using Image = std::array<std::uint8_t, er::kImageSize>;

constexpr std::int16_t kEmployeeSoftKeys = 7;
constexpr std::int16_t kLoanerSoftKeys = 10;
constexpr std::int16_t kCardPrompt = 208;    // "Enter Employee Card#"
constexpr std::int16_t kEditTitle = 219;     // "5 EDIT Employee Rcd "
constexpr std::int16_t kDeleteTitle = 861;   // "9 DELETE Employee   "
constexpr std::int16_t kLoanerPrompt = 798;  // "Enter LOANER Card#  "
constexpr std::int16_t kLentToPrompt = 799;  // "Enter Employee Card#"
constexpr std::int16_t kNoTimeRecord = 77;   // "NO Employee time rcd"
constexpr std::int16_t kSelectOnly = 33;     // "SELECT function only"
constexpr std::int16_t kVerify = 341;        // "OK  To VERIFY Choice"
constexpr std::int16_t kMissingMenu = 53;
constexpr char kNotLoaner[] = "This NOT Loaner File";

constexpr std::int16_t kLoanerClass = 10;
constexpr std::int16_t kTrainingMode = 1;  // the terminal mode whose employees account as code 3
constexpr std::int16_t kTrainingAccountability = 3;
constexpr std::int16_t kTrainingDrawerAccess = 9999;
constexpr std::size_t kNewBlankPart = 70;  // a new record is blank before it, NUL bytes after
constexpr int kNumberLength = 4;
constexpr int kRecordShown = 50;
constexpr int kNamesShown = 36;
constexpr int kNameListed = 24;

constexpr std::uint8_t kClearKey = 20;
constexpr std::uint8_t kLeaveKey = 34;

enum class Entry { kNumber, kAgain, kLeave };

// A 4-digit employee number typed (or, with `swipe`, read from an employee card); CLEAR on an
// empty entry and the key 34 leave, CLEAR after digits and a short entry ask again.
Entry read_employee_number(Engine& e, std::int16_t prompt, bool swipe, char* number) {
    KeyEntryState& k = e.state.keys;
    show_prompt(e, prompt, ' ', kNumberLength);
    if (swipe) {
        k.card_text_count = 0;
        k.field_leaves_swipe = true;
    }
    std::uint8_t key = 0;
    char text[24];
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, kNumberLength, 0, swipe ? kFieldDigitsOrSwipe : kFieldDigitsOrSign, text, length,
                outcome);
    k.field_leaves_swipe = false;
    if (swipe && outcome == kFieldDone && length == 0 && k.card_text_count > 0)
        return take_employee_swipe(e, number) ? Entry::kNumber : Entry::kAgain;
    if (outcome == kFieldIdle) return stop_requested(e) ? Entry::kLeave : Entry::kAgain;
    if (key == kLeaveKey) return Entry::kLeave;
    if (key == kClearKey) return length == 0 ? Entry::kLeave : Entry::kAgain;
    if (length == 0 && outcome == kFieldEnded) return Entry::kLeave;
    if (length < kNumberLength) return Entry::kAgain;
    for (int i = 0; i < kNumberLength; ++i)
        if (text[i] < '0' || text[i] > '9') return Entry::kAgain;
    std::memcpy(number, text, kNumberLength);
    return Entry::kNumber;
}

void time_key(const char* number, char* key) {
    std::memset(key, ' ', server_record::kKeySize);
    key[0] = '1';
    key[1] = '9';
    std::memcpy(key + 2, number, kNumberLength);
}

void sales_key(const char* number, char* key) {
    time_key(number, key);
    std::memcpy(key + 18, "0002", 4);
}

bool read_record(Engine& e, const char* key, Image& out) {
    std::int16_t status = 1;
    read_server_record(e, key, 1, status);
    if (status != 0) return false;
    std::memcpy(out.data(), e.state.server.record, out.size());
    return true;
}

void write_record(Engine& e, const Image& record) {
    std::memcpy(e.state.server.record, record.data(), record.size());
    std::int16_t out = 1;
    write_server_record(e, out);
}

// A new employee record: blank up to byte 69 with the key, NUL bytes after, record number 0.
void start_record(const char* key, Image& out) {
    out.fill(0);
    std::memset(out.data(), ' ', kNewBlankPart);
    std::memcpy(out.data(), key, server_record::kKeySize);
}

std::int16_t word(const Image& r, std::size_t at) {
    return platform::get_i16(r.data() + at);
}
void put_word(Image& r, std::size_t at, std::int32_t v) {
    platform::put_i16(r.data() + at, static_cast<std::int16_t>(v));
}

bool blank_text(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != 0) return false;
    return true;
}

// The sales record takes the names, the class and the accountability of the time record.
void copy_to_sales(Engine& e, const char* number, const Image& time) {
    char key[server_record::kKeySize];
    sales_key(number, key);
    Image sales{};
    if (!read_record(e, key, sales)) start_record(key, sales);
    std::memcpy(sales.data() + er::kLongName, time.data() + er::kLongName, 24);
    std::memcpy(sales.data() + er::kShortName, time.data() + er::kShortName, 12);
    put_word(sales, er::kClass, word(time, er::kClass));
    if (word(sales, er::kAccountability) != 0)
        put_word(sales, er::kAccountability, word(time, er::kAccountability));
    if (e.state.labor.settings.terminal_mode == kTrainingMode) {
        put_word(sales, er::kAccountability, kTrainingAccountability);
        put_word(sales, sr::kDrawerAccess, kTrainingDrawerAccess);
    }
    write_record(e, sales);
}

}  // namespace staff

}  // namespace

void edit_employee_record(Engine& e) {
    using namespace staff;
    clear_list_view(e);
    display_message(e, kEditTitle);
    select_soft_keys(e, kEmployeeSoftKeys);
    char number[kNumberLength];
    for (;;) {
        const Entry entry = read_employee_number(e, kCardPrompt, false, number);
        if (entry == Entry::kLeave) return;
        if (entry == Entry::kNumber) break;
    }
    char key[server_record::kKeySize];
    time_key(number, key);
    Image time{};
    if (!read_record(e, key, time)) {
        start_record(key, time);
        display_message(e, kNoTimeRecord);
    }
    display_text_line4(e, reinterpret_cast<const char*>(time.data() + er::kNumber), kRecordShown);
    display_text_line4(e, reinterpret_cast<const char*>(time.data() + er::kLongName), kNamesShown);
    if (e.state.labor.settings.terminal_mode == kTrainingMode)
        put_word(time, er::kAccountability, kTrainingAccountability);
    std::int16_t result = kFormNothing;
    edit_record_fields_run(e, 0, nullptr, 0, time.data(), result);
    // A cancelled form writes nothing: the values typed before the cancel are dropped with it.
    if (result != kFormEntered) return;
    if (blank_text(time.data() + er::kLongName, 24)) {
        std::memset(time.data() + er::kLongName, ' ', 24);
        std::memcpy(time.data() + er::kLongName, time.data() + er::kShortName, 12);
    }
    write_record(e, time);
    copy_to_sales(e, number, time);
}

void delete_employee(Engine& e) {
    using namespace staff;
    clear_list_view(e);
    select_soft_keys(e, kEmployeeSoftKeys);
    char number[kNumberLength];
    char key[server_record::kKeySize];
    Image time{};
    for (;;) {
        const Entry entry = read_employee_number(e, kCardPrompt, false, number);
        if (entry == Entry::kLeave) return;
        if (entry != Entry::kNumber) continue;
        time_key(number, key);
        if (read_record(e, key, time)) break;
        show_function_key_menu(e, kMissingMenu);
        display_message(e, kNoTimeRecord);
    }
    // The displays add the shift to the hours of the record in the buffer: the record removed is
    // the one read.
    show_time_record(e, 4);
    std::int16_t refused = 0;
    show_schedule_chart(e, 3, refused);
    display_message(e, kDeleteTitle);
    if (ask_ok_cancel(e, kVerify) != kAnswerOk) return;
    // The file server removes a record written with its record number negated.
    put_word(time, er::kRecordNumber, -word(time, er::kRecordNumber));
    write_record(e, time);
    sales_key(number, key);
    Image sales{};
    if (!read_record(e, key, sales)) return;
    put_word(sales, er::kRecordNumber, -word(sales, er::kRecordNumber));
    write_record(e, sales);
}

void assign_loaner_card(Engine& e) {
    using namespace staff;
    // The loaner card's record is held here, not in the operator record area: that area is the
    // signed-on manager's and is written back as his.
    Image loaner{};
    bool lending = false;
    for (;;) {
        display_message(e, 0);
        select_soft_keys(e, kLoanerSoftKeys);
        char number[kNumberLength];
        const Entry entry = read_employee_number(e, lending ? kLentToPrompt : kLoanerPrompt, true, number);
        if (entry == Entry::kLeave) return;
        if (entry != Entry::kNumber) continue;
        char key[server_record::kKeySize];
        sales_key(number, key);
        Image sales{};
        if (!read_record(e, key, sales)) {
            show_message_box(e, kSelectOnly);
            continue;
        }
        if (!lending) {
            if (word(sales, er::kClass) != kLoanerClass) {
                beep_message(e, kNotLoaner);
                continue;
            }
            loaner = sales;
            lending = true;
            continue;
        }
        clear_list_view(e);
        add_list_line(e, reinterpret_cast<const char*>(sales.data() + er::kLongName), kNameListed);
        add_list_line(e, reinterpret_cast<const char*>(sales.data() + er::kShortName), kNameListed);
        if (ask_ok_cancel(e, kVerify) != kAnswerOk) {
            lending = false;
            continue;
        }
        put_word(loaner, sr::kClockedIn, field_digits(number, kNumberLength));
        write_record(e, loaner);
        return;
    }
}

void print_employee_report_run(Engine& e) {
    using namespace staff;
    for (;;) {
        display_message(e, kCardPrompt);
        // The slip's text window took the keys: the next number is typed on the key screen.
        focus_key_screen(e);
        select_soft_keys(e, kEmployeeSoftKeys);
        char number[kNumberLength];
        const Entry entry = read_employee_number(e, kCardPrompt, false, number);
        if (entry == Entry::kLeave) return;
        if (entry != Entry::kNumber) continue;
        char key[server_record::kKeySize];
        sales_key(number, key);
        Image sales{};
        Image time{};
        if (!read_record(e, key, sales)) {
            show_message_box(e, kNoTimeRecord);
            continue;
        }
        time_key(number, key);
        if (!read_record(e, key, time)) {
            show_message_box(e, kNoTimeRecord);
            continue;
        }
        display_text_line4(e, reinterpret_cast<const char*>(sales.data() + er::kNumber), kRecordShown);
        // The slip is the employee's: his sales record stands in the operator record area while
        // it prints, and the signed-on operator's comes back after.
        Image kept{};
        std::memcpy(kept.data(), e.state.orders.employee, kept.size());
        std::memcpy(e.state.orders.employee, sales.data(), sales.size());
        std::memcpy(e.state.server.record, time.data(), time.size());
        show_time_record(e, 2);
        print_checkout_slip(e, 4);
        std::memcpy(e.state.orders.employee, kept.data(), kept.size());
    }
}

}  // namespace pos::engine
