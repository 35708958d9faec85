// The back-office menu: a page of the choices, Down Arrow paging through the choice messages,
// and the choice typed by its number.
#include "terminal/engine/backoffice/back_office_menu.h"

#include <cstring>

#include "common/records/employee_layout.h"
#include "common/records/order_queue_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/backoffice/employee_maintenance.h"
#include "terminal/engine/backoffice/item_code_list.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/labor/time_clock_actions.h"
#include "terminal/engine/labor/time_transactions.h"
#include "terminal/engine/orders/order_recall.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/orders/transaction_review.h"
#include "terminal/engine/screen/soft_keys.h"

namespace pos::engine {

namespace {

// The menu's own names, apart from the other back-office files' (one unity build).
namespace office_menu {

constexpr std::int16_t kManagerClass = 9;
constexpr std::int16_t kMenuSoftKeys = kBackOfficeScreen;
constexpr std::int16_t kChoicePrompt = 213;  // "ENTER EDIT Option   "
constexpr std::int16_t kReleaseAsk = 312;    // "Release Concurrency?"
constexpr std::int16_t kChoiceWidth = 2;
constexpr int kMessageWidth = 20;

// The first page; "16 Re-Open Order    " is left off it and may still be chosen.
constexpr const char* kFirstPage[] = {
    "10 Change Time   ON ", "11 Time Employee OFF", "12 Time Employee ON ", "13 Print EmployeeRpt",
    "14 Edit T/A Trans   ", "2 EDIT  Stock 86ing ", "3 EDIT Time SCHEDULE", "4 EDIT ALL SCHEDULES",
    "5 EDIT Employee Rcd ", "6 RECALL Closed Ords", "7 DISPLAY Host Rprts", "8 PRINT   Host Rprts",
    "9 DELETE Employee   ", "15 Assign LOANERCard", "17 ReleaseConcurrent",
};

// The choice messages in the order the choices are matched and paged; each begins with its
// choice's number.
constexpr std::int16_t kChoiceMessages[] = {217, 214, 215, 219, 299, 809, 860, 861,
                                            810, 811, 812, 885, 302, 303, 856, 311};
constexpr int kPagesBeforeRestart = 8;

constexpr std::uint8_t kUpKey = 24;
constexpr std::uint8_t kClearKey = 20;

bool manager_signed_on(Engine& e) {
    return platform::get_i16(e.state.orders.employee + employee_record::kClass) == kManagerClass;
}

void show_menu(Engine& e) {
    clear_list_view(e);
    display_message(e, 0);
    focus_key_screen(e);
    select_soft_keys(e, kMenuSoftKeys);
    for (const char* line : kFirstPage) add_list_line(e, line, kMessageWidth);
}

// The choice messages from the n-th on.
void show_choices_from(Engine& e, int first) {
    clear_list_view(e);
    char text[kMessageWidth];
    for (int i = first; i < static_cast<int>(std::size(kChoiceMessages)); ++i) {
        get_message_text(e, kChoiceMessages[i], kMessageWidth, text);
        add_list_line(e, text, kMessageWidth);
    }
}

int leading_number(const char* text) {
    int n = 0;
    int i = 0;
    while (i < kMessageWidth && text[i] >= '0' && text[i] <= '9') n = n * 10 + (text[i++] - '0');
    return i == 0 ? -1 : n;
}

// The message of the choice typed, 0 when none begins with its number.
std::int16_t choice_message(Engine& e, int choice) {
    char text[kMessageWidth];
    for (std::int16_t number : kChoiceMessages) {
        get_message_text(e, number, kMessageWidth, text);
        if (leading_number(text) == choice) return number;
    }
    return 0;
}

// The re-open of the recalled order; true when it opened the order for entry.
bool reopen_opened(Engine& e) {
    const OrderFlow& f = e.state.orders;
    const std::int16_t state = f.reopen_state;
    reopen_order(e);
    return f.reopen_state != state && f.view_only == 0 &&
           e.state.order.header[shared::oq::kHdrHold] == kReopenedMark;
}

// Runs a choice; true when it opened an order.
bool run_choice(Engine& e, int choice) {
    switch (choice) {
        case 2:
            edit_item_code_list(e);
            return false;
        case 3:
        case 4:
        case 10:
        case 11:
        case 12:
            run_time_and_attendance(e, static_cast<std::int16_t>(choice));
            return false;
        case 5:
            edit_employee_record(e);
            return false;
        case 6:
            return review_transactions(e, 0) > 0;
        case 9:
            delete_employee(e);
            return false;
        case 13:
            print_employee_report(e);
            return false;
        case 14:
            load_time_transactions(e);
            return false;
        case 15:
            assign_loaner_card(e);
            return false;
        case 16:
            return reopen_opened(e);
        case 17:
            if (ask_ok_cancel(e, kReleaseAsk) == kAnswerOk) request(e, shell::REQ_RELEASE_CONCURRENCY);
            return false;
        default:  // 7 and 8: the host reports are the server's
            return false;
    }
}

enum class MenuEntry { kChoice, kRestart, kLeave };

// Reads the choice, typed or its row touched; Down Arrow pages through the choice messages
// meanwhile.
MenuEntry read_choice(Engine& e, int& choice) {
    int pages = 0;
    for (;;) {
        show_prompt(e, kChoicePrompt, ' ', kChoiceWidth);
        std::uint8_t key = 0;
        char text[24];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        {
            const ScopedPickMode picks(e, kPickFirstTwo);
            input_field(e, key, kChoiceWidth, 0, kFieldDigitsOrSign, text, length, outcome);
        }
        // A touched row of a one-digit choice ends in a blank.
        while (length > 0 && text[length - 1] == ' ') --length;
        if (outcome == kFieldKey10) {
            if (++pages > kPagesBeforeRestart) return MenuEntry::kRestart;
            show_choices_from(e, pages - 1);
            continue;
        }
        if (outcome == kFieldControlKey && key == kServerWindowKey && length == 0) {
            // The window side brings the terminal server's window up; the menu waits on here.
            request(e, shell::REQ_RAISE_SERVER_WINDOW);
            continue;
        }
        if (outcome == kFieldIdle) {
            if (stop_requested(e)) return MenuEntry::kLeave;
            continue;
        }
        if (key == kUpKey && length == 0) return MenuEntry::kRestart;
        if (key == kClearKey || length == 0) return MenuEntry::kLeave;
        choice = 0;
        for (int i = 0; i < length; ++i) {
            if (text[i] < '0' || text[i] > '9') return MenuEntry::kRestart;
            choice = choice * 10 + (text[i] - '0');
        }
        return MenuEntry::kChoice;
    }
}

// The menu until it is left (false) or a choice opened an order (true).
bool run_menu(Engine& e) {
    if (!manager_signed_on(e)) return false;
    for (;;) {
        show_menu(e);
        int choice = 0;
        const MenuEntry entry = read_choice(e, choice);
        if (entry == MenuEntry::kLeave) return false;
        if (entry == MenuEntry::kRestart) continue;
        const std::int16_t message = choice_message(e, choice);
        if (message == 0) continue;
        display_message(e, message);
        if (run_choice(e, choice)) return true;
    }
}

}  // namespace office_menu

}  // namespace

void back_office_menu(Engine& e) {
    office_menu::run_menu(e);
}

void run_back_office_menu_run(Engine& e, std::int16_t& loaded) {
    loaded = office_menu::run_menu(e) ? 1 : 0;
}

}  // namespace pos::engine
