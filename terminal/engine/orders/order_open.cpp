// The order-open screen: the operator signs on, types or chooses an order number, and the order
// is fetched or opened and handed to item entry.
#include <cstring>
#include <optional>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/order_swipe.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/core/unbuilt_notice.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/orders/order_lists.h"
#include "terminal/engine/orders/order_number_check.h"
#include "terminal/engine/orders/order_recall.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/orders/order_transfer.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/server/server_seams.h"

namespace pos::engine {

namespace {

namespace sales = employee_record::sales;
constexpr std::size_t kName = employee_record::kShortName;
constexpr std::size_t kSignOnMark = sales::kSignOnMark;
constexpr std::size_t kLimitBypass = sales::kLimitBypass;
constexpr std::size_t kReceiptTrainingMark = sales::kReceiptTrainingMark;
constexpr std::size_t kLevel = sales::kLevelDigit;
constexpr char kStockNotice = '?';
constexpr std::size_t kPin = sales::kPin;
constexpr std::size_t kPendingAtOpen = sales::kPendingAtOpen;
constexpr std::size_t kClass = employee_record::kClass;
constexpr std::size_t kLinked = sales::kClockedIn;  // a loaner card's: the employee it is lent to
constexpr std::size_t kOpenOrders = sales::kOpenOrderCount;
constexpr std::size_t kCardWord = sales::kCardWord;
constexpr int kOpenOrderLimit = 24;
constexpr char kPinEcho = '*';
constexpr char kOrderOfText[] = "Order of ";
constexpr char kNoOpenOrders[] = "NO Open Orders";
constexpr char kNoDelivery[] = "Delivery Not Enabled";
constexpr std::size_t kOpenOrderList = sales::kOrderSlots;  // the open orders' table numbers
constexpr int kOpenOrderSlots = 25;
constexpr std::uint8_t kClearKey = 20;
constexpr std::uint8_t kListKey = 30;
constexpr std::uint8_t kChooseOrderKey = 19;
constexpr std::uint8_t kTipKey = '!';
constexpr std::uint8_t kBackOfficeKey = 28;
constexpr std::uint8_t kOrderListsKey = 11;
constexpr std::uint8_t kDeliveryKey = 10;
constexpr std::int16_t kNewNumberKey = 31;
constexpr std::int16_t kOrderKeysNewNumber = 7;  // the order keys' outcome: a new number is entered
constexpr std::uint8_t kManagerFunctionsKey = '"';
constexpr std::uint8_t kTableEntryKey = 29;
constexpr std::uint8_t kReportsKey = 29;  // with nothing typed: the order keys' report menu
constexpr std::int16_t kTransferChoice = 9;  // "9 Transfrs" of the order menu
constexpr std::int16_t kManagerChoice = 7;   // "7 Manager"
constexpr std::int16_t kCloseProgram = 2;    // the option menu's "Close App"
constexpr std::int16_t kNoTax = 1;           // the tax exemption toggle's "*NTx"
constexpr int kDiscardedAfterHelp = 100;
constexpr std::int16_t kSignOnPrompt = 62;
constexpr std::int16_t kOrderPrompt = 63;
constexpr std::int16_t kCardAccessRequired = 65;
constexpr std::int16_t kInvalidServerMenu = 35;
constexpr std::int16_t kRefusalMenu = 34;
constexpr std::int16_t kCannotOpen = 60;
constexpr std::int16_t kHeldTerminal = 31;
constexpr std::int16_t kCloseOpenOrders = 81;
constexpr std::int16_t kOpenOrdersLimit = 57;
constexpr std::int16_t kOrderMenu = 2;
// The sign-on wait's function keys: the help keys (17-19), the table key, the arrows and CLEAR.
constexpr std::int16_t kSignOnKeys = 3;
constexpr int kOperatorDigits = 4;
constexpr int kOrderNumberDigits = 6;
// Line 2: the operator's number, short name and the order's number (".... ______ ......").
constexpr int kLine2OrderNumber = 12;
constexpr char kTypedMark = '*';
// Line 1 when the order number prompt waited in vain and the operator is signed off.
constexpr char kOrderNumberIdle[] = "No Order # in 15 s: signed off";
static_assert(sizeof kOrderNumberIdle - 1 <= kLine1);

enum class Pass { kOpened, kRestart, kStop, kViewing };

constexpr std::int16_t kClockInKind = 1;
constexpr std::int16_t kClockOutKind = 2;

// The operator record's clocked-in word: 1 after an order-screen clock-in (a manager's clock-in
// leaves the weekday), 0 after a clock-out.
bool clocked_in(const OrderFlow& f) { return platform::get_i16(f.employee + sales::kClockedIn) >= 1; }

void box_with_number(Engine& e, const char* number, const char* literal) {
    char text[21];
    std::memcpy(text, literal, 20);
    std::memcpy(text, number, 6);
    display_message(e, kCannotOpen);
    beep_message(e, text);
}

bool read_employee(Engine& e) {
    OrderFlow& f = e.state.orders;
    char key[server_record::kKeySize];
    employee_key(e.state.order.employee_number, key);
    std::int16_t out = 1;
    read_server_record(e, key, 5, out);
    if (out != 0) return false;
    std::memcpy(f.employee, e.state.server.record, server_record::kSize);
    e.state.receipt.settings.training = f.employee[kReceiptTrainingMark];
    return true;
}

// The help keys of the sign-on wait: 19, 18 and 17 open the main, terminal and recipe help when
// help is on and none is open; CLEAR closes the one open. True when the key was a help key.
bool help_key(Engine& e, std::uint8_t key) {
    OrderFlow& f = e.state.orders;
    static constexpr shell::RequestCode kShow[] = {shell::REQ_HELP_MAIN_SHOW, shell::REQ_HELP_TERMINAL_SHOW,
                                                   shell::REQ_HELP_RECIPE_SHOW};
    static constexpr shell::RequestCode kClose[] = {shell::REQ_HELP_MAIN_CLOSE,
                                                    shell::REQ_HELP_TERMINAL_CLOSE,
                                                    shell::REQ_HELP_RECIPE_CLOSE, shell::REQ_HELP_CLOSE_ALL};
    if (key == kClearKey && f.help_state > 0) {
        request(e, kClose[f.help_state - 1]);
        f.help_state = 0;
        return true;
    }
    if (key < 17 || key > 19 || f.settings.help_enabled <= 0 || f.help_state > 0) return false;
    f.help_state = static_cast<std::int16_t>(20 - key);  // 19 main (1), 18 terminal (2), 17 recipe (3)
    request(e, kShow[f.help_state - 1]);
    for (int i = 0; i < kDiscardedAfterHelp; ++i) read_key(e);
    return true;
}

// The operator number's mask on the prompt line, a mark for each digit typed. The prompt is
// shown whole each time: a character added to the end of the line would push the prompt's
// start out of its 30 characters.
void show_typed_digits(Engine& e, int typed) {
    char shown[kOperatorDigits];
    for (int i = 0; i < kOperatorDigits; ++i) shown[i] = i < typed ? kTypedMark : 'x';
    show_prompt_text(e, shown, kOperatorDigits);
}

// Set while the sign-on wait lasts, however it ends: the clock keeps that wait's message window up.
class SignOnWaitWord {
  public:
    explicit SignOnWaitWord(Engine& e) : word_(e.state.clock.sign_on_wait) { word_ = 1; }
    ~SignOnWaitWord() { word_ = 0; }
    SignOnWaitWord(const SignOnWaitWord&) = delete;
    SignOnWaitWord& operator=(const SignOnWaitWord&) = delete;

  private:
    std::int16_t& word_;
};

// The message window of a number's entry: its prompt, and as many digits as the number has
// before the window starts its display afresh. Not while a help page is open over the screen.
void open_message_window(Engine& e, int digits, std::int16_t prompt) {
    if (e.state.orders.help_state > 0) return;
    set_keypad_prompt(e, static_cast<std::int16_t>(digits), prompt);
}

// Step 2: the picture banner over the idle screen, its caption the clock; the operator's first
// key takes it away (queue_key). A help page open over the screen keeps it closed, and so does
// the cash change held on line 1 until the next key: the cashier has to read it.
void show_idle_banner(Engine& e) {
    DisplayState& d = e.state.display;
    if (e.state.orders.help_state > 0) {
        request(e, shell::REQ_LOGO_CLOSE);
        d.banner_open = 0;
        return;
    }
    if (d.kept_line1_flag > 0) return;
    request(e, shell::REQ_LOGO_OPEN);
    d.banner_open = 1;
}

// The banner is the idle screen's: an order opened without a key read (a lane's or a table's
// order chosen in its dialog) must not stay covered by it.
void close_idle_banner(Engine& e) {
    DisplayState& d = e.state.display;
    if (d.banner_open <= 0) return;
    request(e, shell::REQ_LOGO_CLOSE);
    d.banner_open = 0;
}

// Step 3: the operator's number by dialog, swipe or four typed digits.
Pass sign_on_wait(Engine& e) {
    OrderFlow& f = e.state.orders;
    SignOnWaitWord waiting(e);
    show_prompt(e, kSignOnPrompt, 'x', 4);
    clear_list_view(e);
    request(e, shell::REQ_CLEAR_PRINT_STATUS);
    // Keys left from the order screen would show captions of functions this wait has not.
    select_soft_keys(e, kSignOnKeys);
    std::int16_t out = 0;
    sign_on_server(e, 0, out);
    if (out == 1) return Pass::kOpened;
    // The dialog, where the terminal has one, came first: the window is for the number typed
    // without it.
    if (out == 0) open_message_window(e, kOperatorDigits, kSignOnPrompt);
    char number[4];
    int typed = 0;
    for (;;) {
        if (out == 2 || e.state.keys.card_text_count > 0) {
            out = 0;
            if (!take_employee_swipe(e, number)) return Pass::kRestart;
            std::memcpy(e.state.order.employee_number, number, 4);
            f.pending_mode = 1;
            return Pass::kOpened;
        }
        std::uint8_t key = read_key(e);
        if (key == kNoKey) {
            // A swipe read meanwhile is taken at the top of the loop.
            if (e.state.keys.card_text_count <= 0 && stop_requested(e)) return Pass::kStop;
            continue;
        }
        if (help_key(e, key)) continue;
        if (key == kTableEntryKey) {
            enter_table_number(e);
            return Pass::kRestart;
        }
        if (key >= '0' && key <= '9') {
            if (f.settings.cards_required > 0) {
                display_message(e, kCardAccessRequired);
                return Pass::kRestart;
            }
            number[typed++] = static_cast<char>(key);
            show_typed_digits(e, typed);
            if (typed == kOperatorDigits) {
                std::memcpy(e.state.order.employee_number, number, 4);
                return Pass::kOpened;
            }
            continue;
        }
        return Pass::kRestart;
    }
}

// Steps 4-6: the employee record, the PIN, an alias's linked number and the class's rules.
Pass check_operator(Engine& e) {
    OrderFlow& f = e.state.orders;
    for (int hop = 0; hop < 2; ++hop) {
        if (!read_employee(e) || std::memcmp(f.employee + 2, e.state.order.employee_number, 4) != 0) {
            f.pending_mode = 0;
            show_function_key_menu(e, kInvalidServerMenu);
            return Pass::kRestart;
        }
        if (f.employee[kSignOnMark] == '2') {
            std::int16_t out = 0;
            sign_on_server(e, 1, out);
        }
        const std::int16_t pin = platform::get_i16(f.employee + kPin);
        if (f.pending_mode == 0 && pin > 0) {
            show_prompt(e, 92, 'x', 4);
            std::uint8_t key = 0;
            char text[24] = {};
            std::int16_t length = 0;
            std::int16_t outcome = 0;
            e.state.keys.field_echo_mask = kPinEcho;  // the PIN shows as "****"
            input_field(e, key, 4, 0, kFieldDigitsOrSign, text, length, outcome);
            if (key == kClearKey || length == 0 || field_digits(text, length) != pin) return Pass::kRestart;
        }
        request(e, shell::REQ_CUSTOMER_DISPLAY_CLOSE);
        const std::int16_t cls = platform::get_i16(f.employee + kClass);
        if (cls != 10) break;
        const std::int16_t linked = platform::get_i16(f.employee + kLinked);
        if (linked < 1000 || hop == 1) return Pass::kRestart;
        put_digits(e.state.order.employee_number, linked, 4);
    }
    const std::int16_t cls = platform::get_i16(f.employee + kClass);
    if (cls < 1 || cls > 9) {
        std::int16_t result = 0;
        run_tip_declaration(e, clocked_in(f) ? kClockOutKind : kClockInKind, result);
        return Pass::kRestart;
    }
    if (f.settings.hold_word == 2) {
        display_message(e, kHeldTerminal);
        return Pass::kRestart;
    }
    if (f.pending_mode == 0 && platform::get_i16(f.employee + kCardWord) == 1) {
        display_message(e, kCardAccessRequired);
        return Pass::kRestart;
    }
    std::memcpy(f.short_name, f.employee + kName, sizeof f.short_name);
    f.order_class = cls;
    take_operator_record(e);
    if (f.settings.order_mode > 0) f.pending_mode = 2;
    std::int16_t keep = 0;
    check_pending_order_mode(e, keep);
    enter_customer_name(e, 1);
    show_function_key_menu(e, kOrderMenu);
    char line2[50];
    std::memset(line2, ' ', sizeof line2);
    std::memcpy(line2, e.state.order.employee_number, 4);
    std::memcpy(line2 + 5, f.short_name, sizeof f.short_name);
    display_text_line2(e, line2);
    if (cls == 9) {
        f.manager_mode = 9;
        std::memcpy(e.state.order.header + order_header::kManager, e.state.order.employee_number, 4);
    }
    // An operator who is not clocked in is clocked in; the next sign-on reaches the orders.
    if (!clocked_in(f)) {
        std::int16_t result = 0;
        run_tip_declaration(e, kClockInKind, result);
        return Pass::kRestart;
    }
    return Pass::kOpened;
}

// The identity that the headers of the orders opened here carry (bytes 16-17), taken at each
// sign-on: the last two digits of the terminal's number, as its check lines carry them. A blank
// identity would let the next terminal to open the order take it over.
void take_terminal_identity(Engine& e) {
    std::memcpy(e.state.orders.settings.terminal_identity, e.state.terminal.number_text + 1, 2);
}

// Steps 10-11 on the header fetched or opened; false when the order is refused.
bool admit_order(Engine& e, int digits) {
    OrderFlow& f = e.state.orders;
    char* h = e.state.order.header;
    const char* me = e.state.order.employee_number;
    // The file server marks the header '?' at 125 while this terminal has not seen the latest
    // out-of-stock list; the refresh tells it the list was seen.
    if (f.refresh_stock > 0 || h[oq::kHdrNotice] == kStockNotice) {
        refresh_out_of_stock_items(e, 0);
        f.refresh_stock = 0;
    }
    if (f.settings.single_check != ' ' && h[oq::kHdrCheckCount.at] == f.settings.single_check)
        h[oq::kHdrCheckCount.at] = '1';
    const char entry = h[oq::kHdrPending];
    if (entry == '1' && f.settings.asks_guests > 0) enter_guest_count(e);
    bool refused = false;
    if (entry == '1' && f.employee[kLimitBypass] != '1' &&
        platform::get_i16(f.employee + kOpenOrders) >= kOpenOrderLimit) {
        display_message(e, kCloseOpenOrders);
        char text[20];
        get_message_text(e, kOpenOrdersLimit, sizeof text, text);
        std::memcpy(text, h + oq::kOrderNumber.at, 6);
        beep_message(e, text);
        h[oq::kHdrClosed] = '1';
        refused = true;
    } else if (entry < '1') {
        const bool others =
            !all_blank(h + oq::kHdrOwner.at, 4) && std::memcmp(h + oq::kHdrOwner.at, me, 4) != 0;
        if (f.order_class == 8 && digits > 3) {
            box_with_number(e, h + oq::kOrderNumber.at, "xxxxxx InvalidOrder#");
            refused = true;
        } else if ((f.order_class == 8 || f.order_class == 4) && others) {
            char text[21] = "xxxxxx Open  to xxxx";
            std::memcpy(text + 16, h + oq::kHdrOwner.at, 4);
            box_with_number(e, h + oq::kOrderNumber.at, text);
            refused = true;
        }
    }
    if (refused) {
        h[oq::kHdrPending] = '2';
        ServerLink& s = e.state.server;
        e.bridge.bios_host_request(kFunctionReturnOrder, h, kOrderHeaderSize, s.result, s.reply);
        return false;
    }
    if (all_blank(h + oq::kHdrOwner.at, 4) || h[oq::kHdrTerminal.at] == ' ') {
        std::memcpy(h + oq::kHdrOwner.at, me, 4);
        std::memcpy(h + oq::kHdrCustomer.at, f.short_name, 6);
        std::memcpy(h + oq::kHdrTerminal.at, f.settings.terminal_identity, 2);
        h[order_header::kOrderClass] = static_cast<char>('0' + f.order_class);
        const char level = f.employee[kLevel];
        h[order_header::kLevel] = level >= '1' && level <= '8' ? level : f.settings.level_digit;
        h[oq::kHdrChanged] = '1';
        if (f.settings.restrict_opening > 0 && f.order_class != 5 && f.order_class != 9) {
            show_function_key_menu(e, 36);
            ServerLink& s = e.state.server;
            e.bridge.bios_host_request(kFunctionReturnOrder, h, kOrderHeaderSize, s.result, s.reply);
            return false;
        }
    }
    std::tm t = e.clock.local_time();
    if (all_blank(h + oq::kHdrOpenTime.at, 4))
        put_digits(h + oq::kHdrOpenTime.at, t.tm_hour * 100 + t.tm_min, 4);
    std::memcpy(h + oq::kHdrDate.at, e.state.clock.month, 2);
    std::memcpy(h + oq::kHdrDate.at + 2, e.state.clock.day, 2);
    std::memcpy(h + oq::kHdrDate.at + 4, e.state.clock.year, 2);
    update_server_open_orders(e, 1, h + oq::kOrderNumber.at, f.opening_time);
    if (f.order_class == 9) std::memcpy(h + order_header::kManager, me, 4);
    apply_order_type_run(e);
    build_replay_keys(e);
    e.state.tables.write(Role::kSavedHeaders, 1, h);
    return true;
}

void refuse(Engine& e, NumberVerdict v, const char* typed) {
    switch (v) {
        case NumberVerdict::kInvalid:
            box_with_number(e, typed, "xxxxxx InvalidOrder#");
            break;
        case NumberVerdict::kNotIndividual:
            box_with_number(e, typed, "xxxxxx NotIndividual");
            break;
        case NumberVerdict::kNotTable:
            box_with_number(e, typed, "xxxxxx Not Table Or#");
            break;
        case NumberVerdict::kRefused60:
            show_function_key_menu(e, kRefusalMenu + 2);
            break;
        default:
            show_function_key_menu(e, kRefusalMenu + 3);
            break;
    }
}

// The next prompt shows `text` (at most 20 characters) in place of its message, once.
void hold_prompt_text(Engine& e, const char* text) {
    CheckKeysState& k = e.state.modifiers.keys;
    std::memset(k.held_prompt_text, ' ', sizeof k.held_prompt_text);
    const std::size_t n = std::strlen(text);
    std::memcpy(k.held_prompt_text, text, n < sizeof k.held_prompt_text ? n : sizeof k.held_prompt_text);
    k.held_prompt = 1;
}

// The operator's open orders as the employee image lists them, which the chooser offers; none
// for the order types that have no chooser.
bool lists_open_orders(const Engine& e) {
    const std::int16_t t = e.state.order.order_type;
    if ((t >= 1 && t <= 3) || (t >= 6 && t <= 8)) return false;
    for (int i = 0; i < kOpenOrderSlots; ++i)
        if (platform::get_i16(e.state.orders.employee + kOpenOrderList + 2 * i) > 0) return true;
    return false;
}

enum class EntryKey { kNone, kChosen, kPromptAgain, kRestartPass, kViewing };

// The terminal options ask that the report viewer program start from the order screen.
bool report_viewer_terminal(const Engine& e) {
    namespace pr = parameter_record;
    return e.state.facility.loaded.option_words[(pr::kOptionReportViewer - pr::kOptionWords) / 2] == 1;
}

// The keys of the number entry that are not the order keys': the operator's open orders, the
// tip declaration, the back-office menu, the order lists and the manager functions; with
// nothing typed, the list key is the host functions of this screen (the messages and lists
// menu), and the reports key starts the report viewer on a terminal that has one.
EntryKey entry_key(Engine& e, std::uint8_t key, std::int16_t typed) {
    OrderFlow& f = e.state.orders;
    if (typed == 0 && key == kListKey) {
        std::int16_t result = 0;
        run_messages_menu(e, result);
        return EntryKey::kPromptAgain;
    }
    if (typed == 0 && key == kReportsKey && report_viewer_terminal(e)) {
        open_report_viewer(e);
        return EntryKey::kPromptAgain;
    }
    switch (key) {
        case kChooseOrderKey: {
            std::int16_t chosen = 0;
            choose_open_order(e, chosen);
            if (chosen > 0) return EntryKey::kChosen;
            // No list to choose from: the prompt says so rather than nothing happening.
            if (!lists_open_orders(e)) hold_prompt_text(e, kNoOpenOrders);
            return EntryKey::kPromptAgain;
        }
        case kTipKey: {
            std::int16_t result = 0;
            run_tip_declaration(e, kClockOutKind, result);
            return EntryKey::kRestartPass;
        }
        case kBackOfficeKey: {
            if (f.order_class != 9) return EntryKey::kNone;
            std::int16_t loaded = 0;
            run_back_office_menu(e, loaded);
            return loaded > 0 ? EntryKey::kViewing : EntryKey::kRestartPass;
        }
        case kDeliveryKey:
            // A delivery is taken for a customer of the order lists: the customer's number, then
            // the delivery customer dialog at once. Without the lists the prompt says so.
            if (!order_lists_on(e)) {
                hold_prompt_text(e, kNoDelivery);
                return EntryKey::kPromptAgain;
            }
            f.lists.history_first = true;
            [[fallthrough]];
        case kOrderListsKey: {
            // A customer's order: its number made from the customer's, or, for a new order of
            // the delivery history's choice, the next number as the order keys give it.
            std::int16_t result = 0;
            run_order_lists(e, result);
            f.lists.history_first = false;
            if (result == kListsLeave) return EntryKey::kRestartPass;
            if (result != kListsChosen) return EntryKey::kPromptAgain;
            if (f.lists.list_kind != kListOrderKeys) return EntryKey::kChosen;
            handle_order_key(e, 1, kNewNumberKey);
            return e.state.loop.order_key_result == kOrderKeysNewNumber ? EntryKey::kChosen : EntryKey::kPromptAgain;
        }
        case kManagerFunctionsKey: {
            const std::uint8_t digit = f.employee[kLevel];
            const std::uint16_t level =
                digit >= '0' && digit <= '9' ? static_cast<std::uint16_t>(digit - '0') : 0;
            run_manager_functions(e, level);
            return EntryKey::kPromptAgain;
        }
        default:
            return EntryKey::kNone;
    }
}

// A key whose routine is not built yet leaves the operator at the prompt, which says so (the
// prompt and its message window are shown again). True when the key was such a key.
bool found_unbuilt(Engine& e, std::uint32_t posted) {
    return unbuilt_notice_count(e) != posted;
}

// Steps 8-11 for a typed or chosen number: the order fetched or opened; nullopt when the number
// entry starts again.
std::optional<Pass> open_entered_number(Engine& e, const char* typed) {
    OrderFlow& f = e.state.orders;
    char number[6];
    NumberVerdict v = check_order_number(f.order_class, e.state.order.employee_number, typed, number);
    if (v != NumberVerdict::kAsTyped && v != NumberVerdict::kPrefixed) {
        refuse(e, v, typed);
        return std::nullopt;
    }
    std::memcpy(f.entered, number, 6);
    std::memcpy(e.state.order.header + oq::kOrderNumber.at, number, 6);
    std::tm t = e.clock.local_time();
    f.opening_time = static_cast<std::int16_t>(t.tm_hour * 100 + t.tm_min);
    if (derive_table_number(e) < 1) {
        show_function_key_menu(e, kRefusalMenu + 3);
        return std::nullopt;
    }
    f.digits = static_cast<std::int16_t>(7 - count_order_digits(number));
    std::uint16_t fetched = 1;
    if (!fetch_marked_order(e, number))
        send_order_to_server(e, 'R', fetched);
    else
        fetched = 0;
    if (fetched != 0) return std::nullopt;
    // An order another one is marked to go into completes that transfer; a completed one
    // goes on as the server now holds it.
    const std::int16_t open_mode = transfer_open_mode(e);
    if (open_mode == kTransferNotOpened) return std::nullopt;
    if (open_mode == kTransferCompleted) {
        if (!send_order_unchanged(e) || !read_employee(e)) return Pass::kRestart;
    }
    // The lines the order holds on the server, fetched once it opens.
    e.state.check.pending_server_lines = server_lines_of(e.state.order.header);
    if (admit_order(e, f.digits)) return Pass::kOpened;
    return std::nullopt;
}

// Steps 7-11: the order number typed or made and the order fetched or opened.
Pass order_entry(Engine& e) {
    OrderFlow& f = e.state.orders;
    if (f.idle_sign_off > 0) {
        display_message(e, 0);
        f.idle_sign_off = 0;
    }
    const bool tables = table_service_on(e);
    // A terminal that serves drive-up lanes offers the lanes' waiting orders first, once a pass:
    // a chosen order opens as its typed number would; "Clear" leaves the number to be typed.
    if (e.state.tender.drive_up_count > 0) {
        char lane_order[6];
        std::int16_t chosen = 0;
        order_seams(e).choose_drive_up_order(e, lane_order, chosen);
        if (chosen == 1) {
            if (const std::optional<Pass> pass = open_entered_number(e, lane_order)) return *pass;
        }
    }
    for (;;) {
        show_prompt(e, kOrderPrompt, tables ? ' ' : '?', kOrderNumberDigits);
        select_soft_keys(e, 4);
        open_message_window(e, kOrderNumberDigits, kOrderPrompt);
        // With table service the floor plan is shown: a touched table types its number.
        panels::show_table_layout(e);
        std::uint8_t key = 0;
        char text[24];
        std::memset(text, ' ', sizeof text);
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        f.entry_mode = 0;
        e.state.keys.field_takes_table = tables;
        input_field(e, key, kOrderNumberDigits, 0, kFieldDigitsOrSign, text, length, outcome);
        // The number is in (or the entry left): the order, a list or a dialog shows in its place.
        if (e.state.panels.table_map_shown == 1) panels::hide_table_layout(e);
        // A line touched on the order list ends the entry, and there is no order to take from it
        // here: the touch is dropped and the entry starts again (kept, it would end every entry).
        if (e.state.keys.selected_line >= 0) {
            e.state.keys.selected_line = -1;
            continue;
        }
        if (outcome == kFieldIdle && stop_requested(e)) return Pass::kStop;
        if (outcome == kFieldIdle) {
            // No order number within the field's wait: the order keys open nothing on no key, so
            // the pass restarts, at the sign-on wait unless a pending mode keeps the operator;
            // line 1 says why the operator must sign on again.
            if (f.pending_mode == 2) f.pending_mode = 1;
            if (f.pending_mode == 0) {
                display_text(e, kOrderNumberIdle, static_cast<std::int16_t>(sizeof kOrderNumberIdle - 1));
                f.idle_sign_off = 1;
            }
            return Pass::kRestart;
        }
        if (key == kClearKey || outcome == kFieldCleared) {
            if (length > 0) continue;
            return Pass::kRestart;
        }
        // Function, then a menu choice (in the length word): 9 is the transfer screen, 7 a
        // manager's option menu, whose close command ends the program.
        if (outcome == kFieldSoftKey) {
            std::int16_t left = 0;
            if (length == kTransferChoice) transfer_order(e, kTransferScreen, left);
            if (length == kManagerChoice && f.order_class == 9) {
                std::int16_t result = 0;
                run_option_menu(e, f.tax_at_open, result);
                if (result == kCloseProgram) return Pass::kStop;
            }
            continue;
        }
        char typed[6];
        std::memset(typed, ' ', sizeof typed);
        std::memcpy(typed, text, static_cast<std::size_t>(length > 6 ? 6 : length));
        if (key == kListKey) f.entry_mode = 2;
        const std::uint32_t posted = unbuilt_notice_count(e);
        EntryKey action = entry_key(e, key, length);
        if (found_unbuilt(e, posted)) continue;
        if (action == EntryKey::kRestartPass) return Pass::kRestart;
        if (action == EntryKey::kViewing) return Pass::kViewing;
        if (action == EntryKey::kPromptAgain) continue;
        if (action == EntryKey::kChosen) {
            std::memcpy(typed, f.entered, 6);
        } else if (length == 0 && key != kListKey) {
            handle_order_key(e, 1, key);
            if (e.state.loop.order_key_result != 7) {
                // An order key that opens no order leaves the operator signed on at the prompt:
                // CLEAR on an empty entry is the sign-off.
                if (f.pending_mode == 2) f.pending_mode = 1;
                found_unbuilt(e, posted);
                continue;
            }
            std::memcpy(typed, f.entered, 6);
        }
        if (const std::optional<Pass> pass = open_entered_number(e, typed)) return *pass;
    }
}

// The order just opened: its number on line 2 beside the operator's, for as long as it is rung,
// and the lines it holds on the server in the check at once (functions 25 and 22), as the
// pending-lines key would bring them.
void show_open_order(Engine& e) {
    char line2[kLine2];
    std::memcpy(line2, e.state.display.line2, sizeof line2);
    std::memcpy(line2 + kLine2OrderNumber, e.state.order.header + oq::kOrderNumber.at, oq::kOrderNumber.len);
    display_text_line2(e, line2);
    if (e.state.check.pending_server_lines <= 0) return;
    std::int16_t fetched = 1;
    fetch_server_records(e, 1, fetched);
}

// An order that belongs to another server, opened here (the classes that do not refuse it): the
// first prompt of the order says whose it is ("Order of 1001") in place of its own text, until the
// operator's next key.
void say_whose_order(Engine& e) {
    const char* owner = e.state.order.header + oq::kHdrOwner.at;
    if (all_blank(owner, 4) || std::memcmp(owner, e.state.order.employee_number, 4) == 0) return;
    char text[sizeof kOrderOfText + 4] = {};
    std::memcpy(text, kOrderOfText, sizeof kOrderOfText - 1);
    std::memcpy(text + sizeof kOrderOfText - 1, owner, 4);
    hold_prompt_text(e, text);
}

// A transaction loaded for viewing opens as it was read from the queue, without the fetch that
// would hand the closed order to this terminal; its lines come when the order screen asks.
void open_for_viewing(Engine& e) {
    OrderFlow& f = e.state.orders;
    const std::int16_t pending = e.state.check.pending_server_lines;
    clear_list_view(e);
    platform::put_i16(f.employee + kPendingAtOpen, f.pending_mode);
    start_order_entry(e);
    e.state.check.pending_server_lines = pending;
}

}  // namespace

void open_order_screen(Engine& e, std::int16_t mode, std::uint16_t& stop) {
    OrderFlow& f = e.state.orders;
    stop = 0;
    // Line 1 belongs to what came before (the load's printer, the order that went): the screen
    // shows only a text kept for it. What a pass says on its way back to the sign-on stays.
    display_message(e, 0);
    for (;;) {
        reset_order_state(e);
        focus_key_screen(e);
        // The date and time over the reset's template at once: the sign-on dialog holds the engine
        // until an operator comes, and no key read ticks the clock meanwhile.
        std::int16_t ticks = 0;
        clock_service(e, kClockRead, ticks);
        clock_service(e, kClockShow, ticks);
        f.order_class = 0;
        f.tax_at_open = 0;
        if (mode == 1) {
            std::int16_t loaded = 0;
            run_transaction_review(e, loaded);
            if (loaded > 0) return open_for_viewing(e);
        }
        show_idle_banner(e);
        Pass p = Pass::kOpened;
        if (f.pending_mode == 0) p = sign_on_wait(e);
        if (p == Pass::kStop) {
            stop = 1;
            return;
        }
        if (p == Pass::kRestart) continue;
        if (check_operator(e) != Pass::kOpened) continue;
        take_terminal_identity(e);
        p = order_entry(e);
        if (p == Pass::kStop) {
            stop = 1;
            return;
        }
        if (p == Pass::kRestart) continue;
        close_idle_banner(e);
        if (p == Pass::kViewing) return open_for_viewing(e);
        clear_list_view(e);
        platform::put_i16(f.employee + kPendingAtOpen, f.pending_mode);
        start_order_entry(e);
        show_open_order(e);
        say_whose_order(e);
        // The manager asked from the option menu that this order go without tax.
        if (f.tax_at_open > 0) toggle_tax_exemption(e, kNoTax);
        f.tax_at_open = 0;
        return;
    }
}

}  // namespace pos::engine
