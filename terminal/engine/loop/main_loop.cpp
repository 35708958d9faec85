/*
 * Drives order taking as a state machine: each state is a function that works on the shared Loop
 * and returns the state to run next, and run_main_loop looks it up in a table until kEnd comes. A
 * new order passes from the order start through its screen, menus, prompt and soft keys to a new
 * entry, which then reads keys either on the prompt line or directly. What must outlast a step
 * lies in the engine's state or in Loop. States that break off an entry rely on pending_step, from
 * which resume picks the place to go on. The driver also watches the count of unbuilt notices and
 * sends the operator back to the key state when a key's routine did not run.
 */
#include "terminal/engine/loop/main_loop.h"

#include <cstring>
#include <map>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/entry_step.h"
#include "terminal/engine/loop/main_loop_steps.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/items/plu_item_entry.h"
#include "terminal/engine/core/pole_display.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/core/unbuilt_notice.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/loop_seams.h"

namespace pos::engine {

namespace main_loop {

namespace {

namespace pr = parameter_record;

constexpr int kOrderStatus = 40;     // blank: a new order
constexpr int kOrderSendState = 44;  // '9': a training order
// These are offsets in the parameter record, not array indexes; digit_option and header_word
// convert them.
constexpr int kDigitMenus = 82;
constexpr int kDigitEntryScreen = 89;
constexpr int kHeaderMainLoop = 232;
constexpr std::int16_t kLastShownGroup = 2;
constexpr std::int16_t kSoftKeySet = 1;
constexpr std::int16_t kScannerInit = 3;
constexpr std::int16_t kScannerOrder = 4;
constexpr std::int16_t kEntryPromptStep = 2;
constexpr std::int16_t kQuickListOnce = 3;
constexpr int kTenderOptionWidth = 12;
constexpr int kLongOptionField = 20;
constexpr int kShortOptionField = 13;
constexpr char kDiscountKey[] = "*Dsc    ";

// Takes the array by reference, so N is its real size and a plain pointer does not compile. Every
// character becomes a blank and no terminator is written.
template <std::size_t N>
void blank(char (&field)[N]) {
    std::memset(field, ' ', N);
}

// Acts only when the option was 3 at loop entry. The first digit of an item code then switches the
// option to 1, and this turns it off again once the entry is over.
void clear_quick_list(Engine& e) {
    if (e.state.main_loop.quick_list_state == kQuickListOnce) e.state.facility.quick_list_options[1] = 0;
}

}  // namespace

bool empty_check(const Engine& e) {
    return e.state.check.line_count <= 0;
}
bool in_review(const Engine& e) {
    return e.state.main_loop.closed_review != 0;
}
bool sending(const Engine& e) {
    return e.state.functions.sending != 0;
}
std::int16_t service_level(const Engine& e) {
    return e.state.facility.check_service_level;
}
// Digit options take one element per offset: kDigitOptions itself gives index 0, an offset three
// higher gives index 3. The offset must lie within the loaded options.
std::int16_t digit_option(const Engine& e, int offset) {
    return e.state.facility.loaded.digit_options[offset - static_cast<int>(pr::kDigitOptions)];
}
// Words take two bytes in the record, so the distance is halved: six bytes past kOptionWords is
// index 3.
std::int16_t option_word(const Engine& e, int offset) {
    return e.state.facility.loaded.option_words[(offset - static_cast<int>(pr::kOptionWords)) / 2];
}
std::int16_t header_word(const Engine& e, int offset) {
    return e.state.facility.loaded.header_words[(offset - static_cast<int>(pr::kHeaderWords)) / 2];
}

void show_entry_screen(Loop& l) {
    Engine& e = l.e;
    std::int16_t kind = e.state.main_loop.entry_screen_kind;
    if (kind <= kScreenPluEntry) {
        std::int16_t outcome = 0;
        enter_plu_item(e, kEntryReset, kNoKey, outcome);
    } else if (kind == kScreenPresetPage) {
        // The page is on the screen, so its keys must come to the loop as preset keys: a
        // toggle of 0 would have the key reader type their codes as digits instead.
        if (e.state.presets.half == 0) e.state.presets.half = 1;
        show_preset_key_page(e);
    } else {
        std::int16_t shown = 0;
        show_item_group_keys(e, kLastShownGroup, shown);
    }
}

// Used when an item is refused or cleared in mid-entry. It picks the display mode from the service
// level again and puts the work line on the pole and customer displays.
void end_item_display(Loop& l) {
    Engine& e = l.e;
    e.state.main_loop.check_display_mode = service_level(e) > 0 ? kDisplayPromptEntry : kDisplayDirectKeys;
    e.state.presets.half = 0;
    show_pole_display(e, 1, e.state.text.work_line);
    compose_customer_display_text(e, 1, e.state.text.work_line);
}

void refuse_code(Loop& l) {
    display_message(l.e, kMessageNotInTable);
    std::memcpy(l.line1_again, l.e.state.display.line1, sizeof l.line1_again);
    l.line1_pending = true;
}

// Must follow prepare_entry_step, as both callers do. The flag is dropped first, so one refusal is
// repeated once.
void show_refusal_again(Loop& l) {
    if (!l.line1_pending) return;
    l.line1_pending = false;
    display_text(l.e, l.line1_again, static_cast<std::int16_t>(sizeof l.line1_again));
}

// Loop entry, once.
void enter_loop(Engine& e) {
    MainLoopState& m = e.state.main_loop;
    m.sent_and_emptied = 0;
    e.state.functions.sending = 0;
    m.menu_suppressed = 0;
    // Copied before clear_quick_list runs, since that call overwrites an option of 3 with 0; from
    // then on only this copy tells that the option was 3.
    m.quick_list_state = e.state.facility.quick_list_options[1];
    std::memcpy(m.discount_key, kDiscountKey, sizeof m.discount_key);
    clear_quick_list(e);
    std::int16_t out = 0;
    read_scanner_code(e, kScannerInit, out);
    m.check_display_mode = service_level(e) <= 0 ? kDisplayDirectKeys : kDisplayPromptEntry;
    // An own preset set decides alone. Without one the digit option does: 2 gives PLU entry, 3
    // gives the preset page.
    if (e.state.facility.loaded.own_preset_set > 0)
        m.entry_screen_kind = kScreenPresetPage;
    else
        m.entry_screen_kind = digit_option(e, kDigitEntryScreen) < 3 ? kScreenPluEntry : kScreenPresetPage;
    m.pending_step = kPendingNewEntry;
}

State order_start(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    std::uint16_t stop = 0;
    loop_seams(e).open_order_screen(e, l.order_start_mode, stop);
    // A requested mode holds for one opening; the order after it starts with mode 0 again.
    l.order_start_mode = 0;
    // Leaves before any reset below, and run_main_loop then returns.
    if (stop == 1) return State::kEnd;
    // State 3 survives from the last order and anything else becomes 1; the digit option then has
    // the last word. A kept 3 stays with option 2, but option 4 turns it into 1.
    if (m.order_display_state != 3) m.order_display_state = 1;
    if (digit_option(e, kDigitEntryScreen) == 3) m.order_display_state = 3;
    if (digit_option(e, kDigitEntryScreen) == 4) m.order_display_state = 1;
    e.state.functions.sending = 0;
    // Whether the last order's send emptied its check is that order's: left set, the next order's
    // CLEAR would go to the order start and drop that order's lines.
    m.sent_and_emptied = 0;
    m.tender_option_flag = 0;
    m.sent_order = 0;
    m.entry_length = 0;
    m.line_action_flags[0] = m.line_action_flags[1] = 0;
    m.first_line = 1;
    m.pending_step = kPendingNewEntry;
    // The drawer kicks once per check: a new check may open it again.
    e.state.drawer.opened = 0;
    if (header_word(e, kHeaderMainLoop) == 1) m.check_display_mode = kDisplayPromptEntry;
    // The last order's group keys are not carried into the new one.
    if (m.check_display_mode == kDisplayGroupKeys) m.check_display_mode = kDisplayDirectKeys;
    std::memset(m.tender_option_field, ' ', kTenderOptionWidth);
    add_gratuity_line(e, 0);
    std::int16_t out = 0;
    read_scanner_code(e, kScannerOrder, out);
    return State::kEntryScreen;
}

State entry_screen(Loop& l) {
    Engine& e = l.e;
    show_entry_screen(l);
    loop_seams(e).handle_order_key(e, 2, kKeyOrderOpened);
    // Result 9 asks for the order to be opened again, this time with mode 1.
    if (e.state.loop.order_key_result == 9) {
        l.order_start_mode = 1;
        return State::kOrderStart;
    }
    const char* header = e.state.order.header;
    // A blank status marks a new order; for others the guest check key and both messages are
    // skipped.
    if (header[kOrderStatus] == ' ') {
        if (digit_option(e, kDigitMenus) == 1) loop_seams(e).handle_order_key(e, 2, kKeyGuestCheck);
        if (header[kOrderSendState] == '9') display_message(e, kMessageTraining);
        if (in_review(e)) display_message(e, kMessageReview);
    }
    return State::kFunctionKeys;
}

State function_keys(Loop& l) {
    show_function_key_menu(l.e, kMenuStandard);
    return State::kPrompt;
}

// Many states return here after an item is done or refused, so the modifier count, quantity and
// price are cleared to keep them from reaching the next item.
State prompt(Loop& l) {
    MainLoopState& m = l.e.state.main_loop;
    m.modifier_count = 0;
    display_message(l.e, 0);
    blank(m.quantity_field);
    blank(m.price_field);
    return State::kSoftKeys;
}

State soft_keys(Loop& l) {
    l.e.state.main_loop.print_request = 0;
    select_soft_keys(l.e, kSoftKeySet);
    return State::kSoftKeysFlags;
}

State soft_keys_flags(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    // While a line edit is on, the tender option field and the long entry stay as they are; only
    // the flags after this block are reset.
    if (e.state.writer.line_edit != 1) {
        toggle_tax_exemption(e, 0);
        m.tender_option_length = m.scanned_pending ? kShortOptionField : kLongOptionField;
        // A waiting scan keeps the long entry's text and length.
        if (!m.scanned_pending) {
            std::memset(e.state.keys.long_entry, ' ', sizeof e.state.keys.long_entry);
            e.state.keys.long_entry_length = 0;
        }
        std::memset(m.tender_option_field, 0, static_cast<std::size_t>(m.tender_option_length));
        show_tender_option_flags(e);
    }
    e.state.loop.order_key_result = 0;
    m.print_flags[0] = m.print_flags[1] = 0;
    m.modifier_flag = 0;
    return State::kNewEntry;
}

State new_entry(Loop& l) {
    Engine& e = l.e;
    char* entry = e.state.item.entry;
    std::memset(entry, ' ', ItemEntryRecord::kSize);
    // An item rung without a quantity counts as one.
    entry[ItemEntryRecord::kCount] = '1';
    select_soft_keys(e, kSoftKeySet);
    // Marker '4' outlasts the entry. Others, '2' among them, end here, and check_line_edit_run
    // then answers 0.
    if (e.state.functions.discount_marker != '4') e.state.functions.discount_marker = ' ';
    return State::kNewEntryScreen;
}

// Chooses how the next key is read. A service level above 0 goes to the prompt line; otherwise the
// display state and mode decide between the mode check, direct reading and the prompt line.
State new_entry_screen(Loop& l) {
    Engine& e = l.e;
    const MainLoopState& m = e.state.main_loop;
    show_entry_screen(l);
    if (service_level(e) > 0) return State::kEntryStep;
    if (m.order_display_state == 3 || (m.check_display_mode >= 1 && m.check_display_mode <= 3))
        return State::kModeCheck;
    if (m.check_display_mode >= kDisplayDirectKeys) return State::kResetEntry;
    return State::kEntryStep;
}

State mode_check(Loop& l) {
    Engine& e = l.e;
    // key_wait sets last_step_direct and entry_step clears it, so an operator who was reading keys
    // directly stays there. At service level 1 that holds with digit option 3, while option 4
    // returns to the prompt line.
    bool direct_step = e.state.main_loop.last_step_direct && digit_option(e, kDigitEntryScreen) != 4;
    if (service_level(e) > 0 && !direct_step) return State::kEntryStep;
    return State::kResetEntry;
}

State reset_modes(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    m.check_display_mode = kDisplayDirectKeys;
    e.state.writer.line_edit = 0;
    m.order_display_state = 1;
    m.price_entry = 0;
    clear_quick_list(e);
    return State::kResetEntry;
}

State reset_entry(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    KeyEntryState& k = e.state.keys;
    k.field_input_mode = 0;
    // Below 0 means that no digit field is open: the next digit starts an item code. From 0 up,
    // digits are added to the field.
    m.digit_length = -1;
    m.entry_length = 0;
    // Drops a quantity kept by the at sign; that path returns straight to the key wait and so does
    // not pass here.
    l.quantity_length = 0;
    k.current_entry_length = 0;
    k.long_entry_length = 0;
    // Must be negative before keys are read, as key_wait leaves for the selected line at 0 or
    // above.
    k.selected_line = -1;
    clear_quick_list(e);
    if (m.scanned_pending) return State::kScannedPending;
    // With the tender option flag set the typed text stays, though its lengths are already 0.
    if (m.tender_option_flag == 0) {
        blank(k.current_entry);
        blank(k.long_entry);
    }
    prepare_entry_step(e, kEntryPromptStep);
    show_refusal_again(l);
    // Tells the Back key that direct reading was on, so it returns to the key wait.
    k.entry_step = 2;
    return State::kKeyWait;
}

State clear_fields(Loop& l) {
    KeyEntryState& k = l.e.state.keys;
    l.quantity_length = 0;
    blank(k.current_entry);
    blank(k.long_entry);
    k.current_entry_length = 0;
    k.long_entry_length = 0;
    return State::kClearTenderField;
}

State clear_tender_field(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    std::memset(m.tender_option_field, ' ', kTenderOptionWidth);
    // The suppression is good for one pass: it is read, then cleared, and the next pass shows the
    // menu.
    bool suppressed = m.menu_suppressed != 0;
    m.menu_suppressed = 0;
    m.modifier_flag = 0;
    if (!suppressed) show_function_key_menu(e, kMenuPrompt);
    // An order whose send emptied its check starts the next; a check with lines is never left.
    if (m.sent_and_emptied && empty_check(e)) return State::kOrderStart;
    if (m.pending_step == kPendingNewEntry || m.pending_step == kPendingPrompt) return State::kFunctionKeys;
    return State::kResume;
}

State resume(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    // A held message is shown once and then forgotten.
    if (m.pending_message > 0) show_function_key_menu(e, m.pending_message);
    m.pending_message = 0;
    e.state.presets.half = 0;
    e.state.writer.line_edit = 0;
    switch (m.pending_step) {
        case kPendingNewEntry:
            return State::kNewEntry;
        case kPendingPrompt:
            return State::kPrompt;
        case kPendingEntryScreen:
            return State::kNewEntryScreen;
        case kPendingQuantity:
            m.entry_counter = 3;
            m.check_display_mode = kDisplayDirectKeys;
            // Without this, quantity would take the old key as the next digit of the code.
            l.key = kNoKey;
            return State::kQuantity;
        case kPendingCodeCollection:
            // The same count that quantity sets when it hands over to the code collection.
            m.entry_counter = 8;
            return State::kCodeCollection;
        case kPendingCommit:
            return State::kCommit;
        // Ends the whole loop, so a new pending step needs its own case above.
        default:
            return State::kEnd;
    }
}

}  // namespace main_loop

namespace {

using main_loop::State;
using main_loop::Step;

// Built on the first call and shared afterwards. The driver uses at(), which throws for a state
// without an entry, so each new state needs a line here; kEnd needs none because the driver stops
// before looking it up.
const std::map<State, Step>& steps() {
    using namespace main_loop;
    static const std::map<State, Step> table = {
        {State::kOrderStart, order_start},
        {State::kEntryScreen, entry_screen},
        {State::kFunctionKeys, function_keys},
        {State::kPrompt, prompt},
        {State::kSoftKeys, soft_keys},
        {State::kSoftKeysFlags, soft_keys_flags},
        {State::kNewEntry, new_entry},
        {State::kNewEntryScreen, new_entry_screen},
        {State::kModeCheck, mode_check},
        {State::kEntryStep, entry_step},
        {State::kScannedPending, scanned_pending},
        {State::kKeyWait, key_wait},
        {State::kItemEntry, item_entry},
        {State::kCodeEntry, code_entry},
        {State::kCodeItem, code_item},
        {State::kCommit, commit},
        {State::kQuantity, quantity},
        {State::kCodeCollection, code_collection},
        {State::kOrderKey, order_key},
        {State::kSoftKeyResult, soft_key_result},
        {State::kTenderOptions, tender_options},
        {State::kLineAction, line_action},
        {State::kLineFunction, line_function},
        {State::kFinishOrder, finish_order},
        {State::kCloseOrder, close_order},
        {State::kTender, tender},
        {State::kReprint, reprint},
        {State::kSendOrder, send_order},
        {State::kSendMessage, send_message},
        {State::kSelectedLine, selected_line},
        {State::kScanned, scanned},
        {State::kPresetPage, preset_page},
        {State::kGroupKeys, group_keys},
        {State::kResetModes, reset_modes},
        {State::kResetEntry, reset_entry},
        {State::kClearFields, clear_fields},
        {State::kClearTenderField, clear_tender_field},
        {State::kResume, resume},
    };
    return table;
}

// The states that wait for the operator's keys.
bool reads_keys(State s) {
    return s == State::kKeyWait || s == State::kEntryStep || s == State::kQuantity ||
           s == State::kCodeCollection;
}

// Back to the state that read a key whose routine is not built yet, the notice on its prompt:
// direct key reading through RESET ENTRY and the entry step by itself, whose prompts show it;
// the digit prompts of an item as they stood, the notice shown over their prompt line.
State back_to_key(main_loop::Loop& l, State key_state) {
    switch (key_state) {
        case State::kKeyWait:
            hold_unbuilt_notice(l.e);
            return State::kResetEntry;
        case State::kEntryStep:
            hold_unbuilt_notice(l.e);
            return State::kEntryStep;
        default:
            show_unbuilt_notice(l.e);
            // The key is spent; left in place, quantity would list items by it.
            l.key = main_loop::kNoKey;
            return key_state;
    }
}

}  // namespace

void run_main_loop(Engine& e) {
    main_loop::enter_loop(e);
    main_loop::Loop loop{e};
    State state = State::kOrderStart;
    State key_state = State::kKeyWait;
    // Whether the states run for a key the operator gave: from a key state's key until the next
    // order starts. What the order start and the loop's own steps find unbuilt is no key's.
    bool on_key = false;
    const auto& table = steps();
    while (state != State::kEnd) {
        // Taken before the step runs, so that a difference afterwards belongs to this step alone.
        const std::uint32_t posted = unbuilt_notice_count(e);
        State next = table.at(state)(loop);
        if (state == State::kOrderStart) on_key = false;
        // Set before the notice check, so a notice from the key state itself already counts as the
        // key's. If the key wait leads to the tender options and those post one, the next state
        // becomes RESET ENTRY.
        if (reads_keys(state)) {
            on_key = true;
            key_state = state;
        }
        if (unbuilt_notice_count(e) != posted) {
            // Whatever road the key's state took next (a tender, a send, the order screen) the
            // routine did not run: the order stays as it was.
            if (on_key)
                next = back_to_key(loop, key_state);
            else
                drop_unbuilt_notice(e);
        }
        state = next;
    }
}

void always_succeed(std::int16_t& result) {
    result = 1;
}

}  // namespace pos::engine
