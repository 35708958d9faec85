/*
 * Switches the tender options, reads a card amount from keys or touch, and takes an employee's
 * card swipe. An option code becomes an option number, its flag is changed in the shared tender
 * options, and the Active panel captions are then brought into line with the flags. The amount
 * entry runs its own key loop until a key accepts the amount, leaves the field or moves to another
 * card line, and its outcome tells the caller which. The swipe stores the employee number and sets
 * the pending entry before it starts the card key check.
 */
#include "terminal/engine/tender/tender_options.h"

#include <cstdio>
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_swipe.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/tender/tender_seams.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kManagerOperation = 235;
constexpr std::int16_t kReenterCard = 72;
constexpr std::int16_t kReenterCardMenu = 48;
constexpr std::int16_t kManagerLevel = 9;
constexpr std::int16_t kEmployeeCardEntry = 12;
constexpr std::int16_t kCardKeyCheck = 1;
constexpr int kFirstFlagOption = 14;
// Caption i belongs to option 14 + i, so "Vod " at index 6 is option 20. Each is four characters,
// with the trailing blank counted when the panel is searched.
constexpr char kFlagCaptions[7][5] = {"FSx ", "FSp ", "TXx ", "TXp ", "Rtr ", "DRf ", "Vod "};
constexpr int kCaption = 4;
constexpr int kAmountText = 8;
// Seven digits reach 99999.99, which without a sign fills the 8-character field exactly.
constexpr int kMostDigits = 7;
constexpr std::int16_t kKeypadMode = 1;

// The window's keypad panel, with the prompt's message, while the amount is asked: the amount
// is then keyed by touch as well as on a keyboard.
struct AmountKeypad {
    // The destructor hides the panel, so every way out of the amount entry takes it down. Copying
    // is barred so that one panel is not hidden twice.
    AmountKeypad(Engine& e, std::int16_t message) : e_(e) { panels::set_keypad_prompt(e_, kKeypadMode, message); }
    ~AmountKeypad() { panels::hide_keypad(e_); }
    AmountKeypad(const AmountKeypad&) = delete;
    AmountKeypad& operator=(const AmountKeypad&) = delete;
    Engine& e_;
};

// The permission of options 3, 18 and 19 (the return and refund marks).
bool option_permitted(const Engine& e) {
    const std::int16_t type = e.state.writer.check_type;
    const bool manager = e.state.order.employee_level == kManagerLevel;
    const bool manager_flag = e.state.orders.manager_mode == kManagerLevel;
    const std::int16_t order_mode = e.state.order.order_type;
    // On check type 5, order type 1 refuses everyone, managers included, and order type 4 lets
    // only the manager level through. The manager mode has no say here.
    if (type == 5) return !(order_mode == 1 || (order_mode == 4 && !manager));
    // For the other types from 1 to 9, manager level or manager mode is needed, except for type 9,
    // which is open to all.
    if (type >= 1 && type <= 9) return manager || type == 9 || manager_flag;
    return manager || manager_flag;
}

// Looks for the "801" code in the loop's entry first and then in the item entry. "80107" gives 7,
// while "80100", "80121" or a code without two digits at the end falls back to 1.
int entered_option(const Engine& e) {
    const char* code = e.state.loop.entry_code;
    if (std::memcmp(code, "801", 3) != 0) code = e.state.item.entry + ItemEntryRecord::kCode;
    if (std::memcmp(code, "801", 3) != 0) return 1;
    const char a = code[3], b = code[4];
    if (a < '0' || a > '9' || b < '0' || b > '9') return 1;
    const int n = (a - '0') * 10 + (b - '0');
    return n >= 1 && n <= kTenderOptionCount ? n : 1;
}

// The entered digits as the 8-character amount field: right-justified, the point two places
// from the end.
void edit_digits(const char* digits, int n, bool minus, char* text) {
    // The digits are gathered as whole cents: 1, 2, 3, 4 with a minus make 1234 and then "
    // -12.34".
    long cents = 0;
    for (int i = 0; i < n; ++i) cents = cents * 10 + (digits[i] - '0');
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%8.2f", (minus ? -1.0 : 1.0) * static_cast<double>(cents) / 100.0);
    std::memcpy(text, buffer, kAmountText);
}

}  // namespace

// Options without a key of their own, and numbers outside the table, answer kOptionKeyOther.
// Option 7 gives 23 and option 8 gives 32.
std::uint8_t tender_option_key(int option) {
    static constexpr std::uint8_t kKeys[kTenderOptionCount] = {24, 32, 32, 32, 18, 19, 23, 32, 30, 31,
                                                               28, 31, 22, 32, 32, 32, 32, 32, 32, 32};
    return option >= 1 && option <= kTenderOptionCount ? kKeys[option - 1] : kOptionKeyOther;
}

// Collects the amount digit by digit and redraws the prompt after each change. The text is
// overwritten from the start, but the amount is set only on acceptance, so after any other outcome
// it still holds the caller's value.
void enter_tender_amount(Engine& e, std::int16_t prompt_kind, double& amount, char* text, std::int16_t& digits,
                         std::int16_t& outcome, std::int16_t line, char refund_mark) {
    char typed[kMostDigits];
    int n = 0;
    bool minus = false;
    // This keypad takes its Enter from the key queue: the one a field before it left to be
    // dropped (the tender screen's amount) must not be dropped here.
    e.state.keys.keypad_wait = 0;
    std::memcpy(text, "    0.00", kAmountText);
    const std::int16_t message = prompt_kind == kPromptTips ? 160 : 592;
    auto show = [&] {
        char prompt[kPromptLine];
        std::memset(prompt, ' ', sizeof prompt);
        std::memcpy(prompt, text, kAmountText);
        get_message_text(e, message, 20, prompt + kAmountText + 1);
        show_prompt_text(e, prompt, kPromptLine);
    };
    show();
    AmountKeypad keypad(e, message);
    for (;;) {
        KeyEntryState& k = e.state.keys;
        const std::uint8_t key = read_key(e);
        // A line picked by touch is looked at before the key, since it ends the entry by itself.
        // The index counts from 0 and the outcome from 1; setting it back to -1 keeps the same
        // pick from being taken twice.
        if (k.selected_line >= 0) {
            outcome = static_cast<std::int16_t>(k.selected_line + 1);
            k.selected_line = -1;
            break;
        }
        if (key == 255) continue;
        if (key >= '0' && key <= '9') {
            // The digit after a full field ends the entry as Enter does.
            if (n >= kMostDigits) {
                outcome = kAmountAccepted;
                break;
            }
            typed[n++] = static_cast<char>(key);
            edit_digits(typed, n, minus, text);
            show();
            continue;
        }
        // The minus is only remembered here; it appears in the prompt with the first digit.
        if (key == '-' && n == 0 && !minus) {
            minus = true;
            continue;
        }
        if (key == 6 || key == 21) {
            if (n > 0) --n;
            // Removing the last digit drops the sign too, so the next amount starts positive.
            if (n == 0) minus = false;
            edit_digits(typed, n, minus, text);
            show();
            continue;
        }
        if (key == 20) {
            // A lone minus counts as an entry: the first clear removes it and only the next one
            // leaves the field.
            if (n == 0 && !minus) {
                outcome = kAmountLeft;
                digits = 0;
                return;
            }
            n = 0;
            minus = false;
            std::memcpy(text, "    0.00", kAmountText);
            show();
            continue;
        }
        if (key == 13 || key == 26) {
            outcome = kAmountAccepted;
            break;
        }
        // Key 2, and the card keys that adjust the approved cards: the caller reads the key.
        if (key == 2 || key == 4 || key == 5) {
            outcome = kAmountLeft;
            digits = static_cast<std::int16_t>(n);
            return;
        }
        if (key == 24) {
            outcome = static_cast<std::int16_t>(line > 1 ? line - 1 : 1);
            digits = static_cast<std::int16_t>(n);
            return;
        }
        if (key == 10) {
            const std::int16_t last = e.state.tender.card_lines.count;
            outcome = static_cast<std::int16_t>(line >= last ? 1 : line + 1);
            digits = static_cast<std::int16_t>(n);
            return;
        }
    }
    digits = static_cast<std::int16_t>(n);
    if (outcome != kAmountAccepted) return;
    parse_real_field(e, text, kAmountText, amount);
    // The refund mark turns the sign of whatever was keyed, so a typed -5.00 becomes 5.00.
    if (refund_mark == '1') amount = -amount;
    char buffer[16];
    // Negating zero gives a negative zero, which would print as "-0.00"; the test writes a plain
    // 0.00 instead.
    std::snprintf(buffer, sizeof buffer, "%8.2f", amount == 0 ? 0.0 : amount);
    std::memcpy(text, buffer, kAmountText);
}

// The result starts at 1, so both early returns report no swipe. Without card text the method
// leaves silently; card text that is no employee swipe brings up the re-enter menu and message.
void read_employee_card_swipe(Engine& e, std::int16_t& result) {
    result = 1;
    tender_seams(e).print_queued_remote_orders(e, 0);
    if (e.state.keys.card_text_count <= 0) return;
    char number[4];
    if (!take_employee_swipe(e, number)) {
        show_function_key_menu(e, kReenterCardMenu);
        show_message_box(e, kReenterCard);
        return;
    }
    std::memcpy(e.state.tender.swiped_employee, number, sizeof number);
    e.state.keys.pending_entry = kEmployeeCardEntry;
    std::int16_t card = 0;
    authorize_card_key(e, kCardKeyCheck, card);
    result = 0;
}

namespace tender {

void toggle_tender_option(Engine& e, std::int16_t& result) {
    TenderOptions& t = e.state.tender_options;
    const int option = entered_option(e);
    std::uint8_t& flag = t.flags[option - 1];
    // Options 1 to 12 switch on and off. From 13 upward this method only switches on, and a second
    // entry leaves the flag set.
    if (flag == 0)
        flag = 1;
    else if (option <= 12)
        flag = 0;
    e.state.keys.last_key = tender_option_key(option);
    result = static_cast<std::int16_t>(option);
    if (option == 4) print_line(e, e.state.text.blank_field, 40);
    // The member account is blanked whichever way option 7 was switched, but only in screen mode
    // 0.
    if (option == 7 && e.state.tender.screen_mode == 0)
        std::memset(e.state.check_totals.member_account, ' ', sizeof e.state.check_totals.member_account);
    if (option == 3 || option == 18 || option == 19) {
        if (!option_permitted(e)) {
            // The flag was already changed above, so a refusal has to take it back before the
            // captions are redrawn. The result still names the option.
            flag = 0;
            show_message_box(e, kManagerOperation);
        }
        tender::show_tender_option_flags(e);
        return;
    }
    if ((option >= 14 && option <= 17) || option == 20) tender::show_tender_option_flags(e);
}

// Compares each flag with what the panel shows and updates only where they differ, in either
// direction, so a repeated call changes nothing.
void show_tender_option_flags(Engine& e) {
    const TenderOptions& t = e.state.tender_options;
    for (int option = kFirstFlagOption; option <= kTenderOptionCount; ++option) {
        const char* caption = kFlagCaptions[option - kFirstFlagOption];
        const bool shown = panels::find_active_button(e, caption) != 0;
        if (t.on(option) != shown) update_active_panel(e, 1, caption, kCaption);
    }
}

}  // namespace tender

}  // namespace pos::engine
