// Operator sign-on through the window side's dialog and the site's sign-on list, the manager
// check of an employee number and the manager sign-in by card.
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_swipe.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

constexpr char kSignOnListKey[] = "009999";
constexpr int kEntries = 10;
constexpr int kEntry = 20;
constexpr int kList = kEntries * kEntry;
constexpr int kAnswer = 100;
constexpr int kSwipeKept = 40;
constexpr std::size_t kName = 46;        // employee image: the name
constexpr std::size_t kClass = 74;       // employee image: the class (u16)
constexpr std::size_t kLinked = 84;      // employee image: the linked employee number (u16)
constexpr std::size_t kLevelDigit = 62;  // employee image: the operator's level, one digit ('9' manager)
constexpr std::int16_t kManagerClass = 9;
constexpr std::int16_t kManagerLevel = 9;
// The Active panel's caption that says "ManagerOn" while a manager rings.
constexpr std::int16_t kManagerOnMessage = 602;
constexpr std::int16_t kAliasClass = 10;
constexpr std::int16_t kEnterManagerCard = 207;
constexpr std::int16_t kCardAccessRequired = 65;
constexpr std::int16_t kManagerOptions = 84;
constexpr std::int16_t kReEnterCard = 72;
constexpr std::uint8_t kClearKey = 20;
constexpr std::int16_t kSwipeField = 24;
constexpr char kManagerCardEcho = '*';

void list_key(char* key) {
    std::memset(key, ' ', server_record::kKeySize);
    std::memcpy(key, kSignOnListKey, sizeof kSignOnListKey - 1);
}

std::uint8_t* list_data(Engine& e) {
    return e.state.server.record + server_record::kData;
}

void give_list(Engine& e) {
    std::memcpy(e.state.orders.sign_on_list, list_data(e), kList);
    request_text(e, shell::REQ_SET_SIGN_ON_LIST, e.state.orders.sign_on_list, kList);
}

bool read_list(Engine& e) {
    char key[server_record::kKeySize];
    list_key(key);
    std::int16_t out = 1;
    read_server_record(e, key, 1, out);
    return out == 0;
}

void remove_from_list(Engine& e) {
    const char* me = e.state.order.employee_number;
    for (int i = 0; i < kEntries; ++i) {
        if (std::memcmp(e.state.orders.sign_on_list + i * kEntry, me, 4) != 0) continue;
        if (!read_list(e)) return;
        std::uint8_t* d = list_data(e);
        std::memmove(d + i * kEntry, d + (i + 1) * kEntry,
                     static_cast<std::size_t>((kEntries - 1 - i) * kEntry));
        std::memset(d + (kEntries - 1) * kEntry, ' ', kEntry);
        std::int16_t out = 1;
        write_server_record(e, out);
        give_list(e);
    }
}

// The signed-on employee is a manager: class 9, or the level digit '9'.
bool lists_manager(const Engine& e) {
    const std::uint8_t* image = e.state.orders.employee;
    return platform::get_i16(image + kClass) == kManagerClass || image[kLevelDigit] == '9';
}

void record_sign_on(Engine& e, std::int16_t mode) {
    if (!read_list(e)) {
        ServerLink& s = e.state.server;
        std::memset(s.record, ' ', server_record::kRecordNumber);
        list_key(reinterpret_cast<char*>(s.record));
        platform::put_u16(s.record + server_record::kRecordNumber, 0);
        std::int16_t out = 1;
        write_server_record(e, out);
        if (!read_list(e)) return;
    }
    if (mode == 1 && lists_manager(e)) {
        // The list's rows sign on with one touch: a manager's number is never on it (an entry
        // left from before is taken off), so a manager signs on by number or card only.
        std::uint8_t* d = list_data(e);
        const char* me = e.state.order.employee_number;
        bool changed = false;
        for (int i = 0; i < kEntries; ++i) {
            if (std::memcmp(d + i * kEntry, me, 4) != 0) continue;
            std::memmove(d + i * kEntry, d + (i + 1) * kEntry,
                         static_cast<std::size_t>((kEntries - 1 - i) * kEntry));
            std::memset(d + (kEntries - 1) * kEntry, ' ', kEntry);
            changed = true;
            --i;
        }
        if (changed) {
            std::int16_t out = 1;
            write_server_record(e, out);
        }
    } else if (mode == 1) {
        std::uint8_t* d = list_data(e);
        const char* me = e.state.order.employee_number;
        int slot = -1;
        for (int i = 0; i < kEntries && slot < 0; ++i)
            if (std::memcmp(d + i * kEntry, me, 4) == 0) slot = i;
        for (int i = 0; i < kEntries && slot < 0; ++i)
            if (all_blank(reinterpret_cast<const char*>(d + i * kEntry), 16)) slot = i;
        if (slot >= 0) {
            std::uint8_t* entry = d + slot * kEntry;
            std::memcpy(entry, me, 4);
            std::memcpy(entry + 4, e.state.orders.employee + kName, 12);
            std::memcpy(entry + 16, e.state.clock.month, 2);
            std::memcpy(entry + 18, e.state.clock.day, 2);
            std::int16_t out = 1;
            write_server_record(e, out);
        }
    }
    give_list(e);
}

void sign_on_wait(Engine& e, std::int16_t& out) {
    out = 0;
    request(e, shell::REQ_SIGN_ON_DIALOG);
    request(e, shell::REQ_GET_SIGN_ON_RESULT);
    char answer[kAnswer + 1] = {};
    e.bridge.take_bridge_text(answer, kAnswer);
    // The dialog ended by a touch: what line 1 held until then (the change given) goes. (Its
    // answer is taken first: the lines' texts go through the same buffer.)
    release_held_line1(e);
    if (answer[0] == ';') {
        KeyEntryState& k = e.state.keys;
        std::memcpy(k.card_text, answer, kSwipeKept);
        k.card_text_count = kSwipeKept;
        std::memset(answer, 0, sizeof answer);
        out = 2;
        return;
    }
    int number = 0;
    for (int i = 0; i < 4; ++i) {
        if (answer[i] < '0' || answer[i] > '9') return;
        number = number * 10 + (answer[i] - '0');
    }
    if (number < 1000 || number > 9999) return;
    std::memcpy(e.state.order.employee_number, answer, 4);
    out = 1;
}

}  // namespace

void employee_key(const char* number, char* key) {
    std::memset(key, ' ', server_record::kKeySize);
    key[0] = '1';
    key[1] = '9';
    std::memcpy(key + 2, number, 4);
    std::memcpy(key + 18, "0002", 4);
}

void take_operator_record(Engine& e) {
    const std::uint8_t digit = e.state.orders.employee[kLevelDigit];
    e.state.order.employee_level = digit >= '0' && digit <= '9' ? static_cast<std::int16_t>(digit - '0') : 0;
    e.state.writer.check_type = platform::get_i16(e.state.orders.employee + kClass);
    // A manager's rights end with his sign-off: the operator signing on now has his own only (a
    // server after the manager ran the manager's reports), and the Active panel's "ManagerOn" goes.
    // The caption is put up for a manager's level as well as for the manager's mode, so it goes
    // for any operator who is not a manager; it stays on through update_active_panel (it is not
    // a toggle), so it is taken off by its caption.
    OrderFlow& f = e.state.orders;
    if (e.state.order.employee_level != kManagerLevel) {
        char caption[kMessageRecordLength];
        get_message_text(e, kManagerOnMessage, kMessageRecordLength, caption);
        panels::remove_active_caption(e, caption);
    }
    f.manager_mode = 0;
}

void sign_on_server(Engine& e, std::int16_t mode, std::int16_t& out) {
    out = 0;
    if (e.state.orders.settings.sign_on_dialog <= 0) return;
    if (mode == 0) {
        sign_on_wait(e, out);
    } else if (mode == 3) {
        remove_from_list(e);
    } else if (mode == 1 || mode == 2) {
        record_sign_on(e, mode);
    }
}

void verify_manager_number_run(Engine& e, const char* number, std::int16_t& result) {
    result = 1;
    char key[server_record::kKeySize];
    employee_key(number, key);
    std::int16_t out = 1;
    read_server_record(e, key, 1, out);
    if (out != 0) return;
    const std::int16_t cls = platform::get_i16(e.state.server.record + kClass);
    if (cls == kManagerClass) {
        result = 0;
        return;
    }
    if (cls != kAliasClass) return;
    // An alias is followed one hop: a link to another alias is no manager.
    char linked[4];
    put_digits(linked, platform::get_i16(e.state.server.record + kLinked), 4);
    employee_key(linked, key);
    read_server_record(e, key, 1, out);
    if (out == 0 && platform::get_i16(e.state.server.record + kClass) == kManagerClass) result = 0;
}

void manager_sign_in(Engine& e) {
    OrderFlow& f = e.state.orders;
    for (;;) {
        show_prompt(e, kEnterManagerCard, 'x', 4);
        focus_key_screen(e);
        e.state.keys.card_text_count = 0;
        std::uint8_t key = 0;
        char text[24] = {};
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        // Wide enough for a swipe's employee part; typed digits are refused anyway, and shown
        // masked as a manager's code is.
        e.state.keys.field_echo_mask = kManagerCardEcho;
        input_field(e, key, kSwipeField, 0, kFieldDigitsOrSwipe, text, length, outcome);
        if (key == kClearKey || outcome == kFieldCleared || outcome == kFieldIdle ||
            (outcome == kFieldEnded && length == 0))
            return;
        // A swipe arrives as the field's text, its track start first; typing is no approval.
        if (length <= 0 || text[0] != ';') {
            display_message(e, kCardAccessRequired);
            continue;
        }
        char number[4];
        std::int16_t result = 1;
        if (employee_number_from_swipe(e, text, length, number)) verify_manager_number_run(e, number, result);
        std::memset(text, 0, sizeof text);
        if (result != 0) {
            display_message(e, kReEnterCard);
            continue;
        }
        display_message(e, kManagerOptions);
        std::memcpy(e.state.order.header + order_header::kManager, number, 4);
        std::memcpy(f.manager_number, number, 4);
        std::memcpy(f.approving_number, number, 4);
        f.manager_mode = kManagerClass;
        return;
    }
}

}  // namespace pos::engine
