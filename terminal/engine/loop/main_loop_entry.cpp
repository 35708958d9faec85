// The main loop's entry states: the entry step on the prompt line, direct key reading, item entry
// and code entry with their outcomes, the digit prompts of an item and the commit.
#include <cstring>
#include <optional>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/table_layout.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/core/unbuilt_notice.h"
#include "terminal/engine/items/entry_step.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/items/plu_item_entry.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop_steps.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/tender/tender_seams.h"

namespace pos::engine::main_loop {

namespace {

constexpr int kFieldWidth = 12;
constexpr int kCodeLength = 5;
constexpr int kScannedLength = 11;
// A UPC-A typed whole: 12 digits, the last its check digit.
constexpr int kUpcWithCheckDigit = 12;
constexpr int kLongestCollection = 7;
constexpr std::int16_t kEntryPromptStep = 1;
constexpr std::int16_t kEntryResetStep = 2;
constexpr std::int16_t kSoftKeyMenu = 2;
constexpr std::int16_t kScannerPoll = 0;
constexpr std::int16_t kScannerAfterMenu = 5;
constexpr std::int16_t kQuickListItem = 1;
constexpr std::int16_t kQuickListOnce = 3;
constexpr std::int16_t kHeaderMainLoop = 232;
constexpr char kVoidCode[] = "80120";
// The keypad of the order screen: its digits go to the prompt line, which shows them, and it
// asks for what the prompt line asks for ("Item Entry").
constexpr std::int16_t kEntryPadMode = 1;
constexpr std::int16_t kEntryPadPrompt = 634;

// The highest key character that item entry takes as a digit.
std::uint8_t last_key_character(const Engine& e) {
    return static_cast<std::uint8_t>(e.state.item.highest_digit);
}

void move_typed_text(Loop& l) {
    KeyEntryState& k = l.e.state.keys;
    std::memcpy(k.current_entry, l.e.state.text.work_line, kFieldWidth);
    k.current_entry_length = l.typed < kFieldWidth ? l.typed : kFieldWidth;
}

void set_code(Engine& e, const char* code) {
    std::memcpy(e.state.loop.entry_code, code, kCodeLength);
}

// The code in item entry's digits field: its characters up to the first blank.
int code_length(const Engine& e) {
    const char* digits = e.state.item.digits;
    int n = 0;
    while (n < kDigitsField && digits[n] != ' ') ++n;
    return n;
}

// One key of a code typed a key at a time. The field's own echo goes after the digits typed so
// far, which stay on the prompt line; the at sign ends the field (entry mode 0), so that the
// digits typed before it can be taken as a quantity. The keypad stays up for the next digit.
void read_code_key(Engine& e, int typed, std::uint8_t& key, char* text, std::int16_t& length,
                   std::int16_t& outcome) {
    e.state.keys.field_echo_column = static_cast<std::int16_t>(typed < kPromptLine ? typed : 0);
    input_field(e, key, 1, kEntryPadPrompt, kFieldDigitsOrSign, text, length, outcome);
}

// The digits the operator typed of the code (after a preset's group code, if one began it).
int typed_digits(const Loop& l, const char*& from) {
    const int end = code_length(l.e);
    const int start = l.code_typed_from < end ? l.code_typed_from : end;
    from = l.e.state.item.digits + start;
    return end - start;
}

// Digits typed before a preset key are no code: they are the item's quantity, the newest typed
// value that quantity entry reads.
void typed_digits_as_quantity(Loop& l) {
    KeyEntryState& k = l.e.state.keys;
    const char* from = nullptr;
    int n = typed_digits(l, from);
    if (n > kFieldWidth) n = kFieldWidth;
    std::memset(k.current_entry, ' ', sizeof k.current_entry);
    std::memcpy(k.current_entry, from, static_cast<std::size_t>(n));
    k.current_entry_length = static_cast<std::int16_t>(n);
}

// The at sign after typed digits: they are the quantity of the item that follows, shown on line
// 1 while the item is read directly again. False when no digit was typed.
bool keep_quantity_for_item(Loop& l) {
    const char* from = nullptr;
    int n = typed_digits(l, from);
    if (n <= 0) return false;
    if (n > kQuantityPart) n = kQuantityPart;
    std::memset(l.quantity, ' ', sizeof l.quantity);
    std::memcpy(l.quantity, from, static_cast<std::size_t>(n));
    l.quantity_length = n;
    std::memset(l.e.state.item.digits, ' ', kDigitsField);
    prepare_entry_step(l.e, kEntryResetStep);
    char shown[kQuantityPart + 2];
    std::memcpy(shown, l.quantity, static_cast<std::size_t>(n));
    shown[n] = ' ';
    shown[n + 1] = static_cast<char>(kKeyAt);
    display_text(l.e, shown, static_cast<std::int16_t>(n + 2));
    return true;
}

// A quantity kept before the at sign goes to the older part of the long entry field, where
// quantity entry reads it with whatever was typed since (input_field blanks that field, so it is
// put there only once the item is known).
void hand_over_quantity(Loop& l) {
    if (l.quantity_length <= 0) return;
    KeyEntryState& k = l.e.state.keys;
    std::memset(k.long_entry, ' ', sizeof k.long_entry);
    std::memcpy(k.long_entry, l.quantity, static_cast<std::size_t>(l.quantity_length));
    k.long_entry_part = 1;
    k.long_entry_length = kQuantityPart;
    l.quantity_length = 0;
}

// What the field outcome of an entry step decides.
State field_outcome(Loop& l) {
    switch (l.field_outcome) {
        case kFieldSoftKey:
            l.soft_result = l.typed;
            return State::kSoftKeyResult;
        case kFieldPresetKey:
            return State::kItemEntry;
        case kFieldControlKey:
            return State::kOrderKey;
        case kFieldCode:
            return State::kScanned;
        default:
            return State::kResetEntry;
    }
}

// The keys of an entry step after the typed text went into the entry field.
State typed_key(Loop& l) {
    Engine& e = l.e;
    move_typed_text(l);
    switch (l.key) {
        case kKeyTotal:
            return State::kOrderKey;
        case kKeyVoidCode:
            set_code(e, kVoidCode);
            return State::kTenderOptions;
        case kKeyEditLines:
            edit_check_lines(e);
            return State::kPrompt;
        case kKeyLineAction:
            return State::kLineAction;
        case kKeyClear:
            show_function_key_menu(e, kMenuPrompt);
            return State::kNewEntry;
        case kKeyScan22:
        case kKeyScan23:
            return State::kScanned;
        case kKeyPresetPage:
        case kKeyPageFlip:
            return State::kPresetPage;
        case kKeyBack:
            return State::kResetModes;
        case kKeyGroups:
            l.first_group = true;
            return State::kGroupKeys;
        default:
            break;
    }
    e.state.main_loop.entry_length = l.typed < kFieldWidth ? l.typed : kFieldWidth;
    if (l.key == kKeyEnter && l.typed == 0) return State::kEntryStep;
    return field_outcome(l);
}

// The keys of direct key reading that have a state of their own: true with the next state;
// false when reading goes on or the key is an other key.
bool direct_key(Loop& l, State& next) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    switch (l.key) {
        case kKeyTender:
            next = State::kTenderOptions;
            return true;
        case kKeyPresetPage:
            next = State::kPresetPage;
            return true;
        case kKeyCardTender:
            card_tender_entry(e);
            next = State::kSoftKeys;
            return true;
        case kKeyTotal:
        case kKeyScan22:
            next = State::kOrderKey;
            return true;
        case kKeyEnter:
            if (m.digit_length <= 0) {
                next = State::kResetModes;
                return true;
            }
            m.entry_length = m.digit_length;
            return false;
        case kKeyBack:
            e.state.presets.half = 0;
            e.state.loop.order_key_result = 0;
            {
                std::int16_t outcome = 0;
                enter_plu_item(e, kEntryReset, kNoKey, outcome);
            }
            // Where the preset page is the entry screen it stays up: it goes back to its first
            // half. Left on the half it showed with no half set, its keys were read as the first
            // half's codes, and a group's key typed digits.
            if (m.entry_screen_kind == kScreenPresetPage) show_preset_key_page(e);
            next = e.state.keys.entry_step == 1   ? State::kEntryStep
                   : e.state.keys.entry_step == 2 ? State::kKeyWait
                                                  : State::kOrderKey;
            return true;
        case kKeyReview26:
            next = State::kPrompt;
            return true;
        case kKeyPageFlip: {
            // Between the halves of a preset page; an item group's keys stay, to go on to the
            // next group.
            std::int16_t& toggle = e.state.presets.half;
            if (toggle != kItemGroupHalf) toggle = toggle == kFirstHalf ? kSecondHalf : kFirstHalf;
            m.order_display_state = 3;
            if (in_review(e)) {
                l.order_start_mode = 1;
                next = State::kOrderStart;
            } else {
                l.first_group = false;
                next = toggle == kItemGroupHalf ? State::kGroupKeys : State::kModeCheck;
            }
            return true;
        }
        case kKeyVoidCode:
            set_code(e, kVoidCode);
            next = State::kTenderOptions;
            return true;
        case kKeyEditLines:
            edit_check_lines(e);
            return false;
        case kKeyLineAction:
            next = State::kLineAction;
            return true;
        case kKeyGroups:
            l.first_group = true;
            next = State::kGroupKeys;
            return true;
        case kKeyClear:
            show_function_key_menu(e, kMenuPrompt);
            next = State::kResetEntry;
            return true;
        case kKeyCode:
            next = State::kCodeEntry;
            return true;
        default:
            break;
    }
    if (l.key >= kFirstPreset) {
        next = State::kItemEntry;
        return true;
    }
    return false;
}

// A key with no state of its own: a digit of the digit field, or the first digit of an item code.
bool other_key(Loop& l, State& next) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    std::uint8_t key = l.key;
    if (m.digit_length >= 0) {
        if (key < kFirstKeyCharacter || key > last_key_character(e)) return false;
        if (m.digit_length >= kDigitFieldWidth) {
            next = State::kResetEntry;
            return true;
        }
        m.digit_field[m.digit_length++] = static_cast<char>(key);
        display_text(e, m.digit_field, m.digit_length);
        return false;
    }
    if (key == kFirstKeyCharacter || key > last_key_character(e)) {
        show_function_key_menu(e, kMenuNotAcceptable);
        return false;
    }
    if (key < kFirstKeyCharacter) {
        next = State::kOrderKey;
        return true;
    }
    if (m.quick_list_state == kQuickListOnce) e.state.facility.quick_list_options[1] = kQuickListItem;
    std::int16_t outcome = 0;
    enter_plu_item(e, kEntryFirstDigit, key, outcome);
    l.code_typed_from = 0;
    m.entry_counter = 3;
    m.check_display_mode = kDisplayDirectKeys;
    l.key = kNoKey;
    next = State::kQuantity;
    return true;
}

// CLEAR on the digits of an item ends the entry: the prompt comes again without them. (Going on
// by the pending step of the digits themselves, the same digits were asked for once more, and
// CLEAR never cleared them.)
State clear_entry(Loop& l) {
    end_item_display(l);
    l.e.state.main_loop.pending_step = kPendingNewEntry;
    return State::kClearTenderField;
}

// The outcomes of an item's look-up that item entry and code entry answer alike: the state to go
// on in, or none for an outcome each answers its own way.
std::optional<State> common_item_outcome(Engine& e, std::int16_t outcome) {
    switch (outcome) {
        case kItemCode801:
            return State::kTenderOptions;
        case kItemNothingEntered:
            return State::kPrompt;
        case 9:
            display_message(e, kMessageTenderNa);
            return State::kPrompt;
        case kItemPrefixTaken:
            return State::kNewEntry;
        case kItemPromptText: {
            std::int16_t out = 0;
            interpret_scanned_code(e, 0, out);
            return State::kPrompt;
        }
        case 13:
            return State::kNewEntryScreen;
        case 14:
            return State::kSendOrder;
        default:
            return std::nullopt;
    }
}

// A code typed at the prompt and ended with Enter waits as a scanner's code without a symbology
// letter does: a 12-digit UPC-A loses its check digit (the code is kept as '0' and its first 11
// digits, as its scan is), an EAN-13 keeps its first 12 digits; shorter codes stay as typed.
State typed_code(Loop& l) {
    KeyEntryState& k = l.e.state.keys;
    ScannerState& s = l.e.state.scanner;
    if (s.scanned_length <= 0 && k.current_entry_length > 0) {
        std::memcpy(k.upc_field, k.current_entry, sizeof k.upc_field);
        s.scanned_length = k.current_entry_length;
        if (s.scanned_length == kUpcWithCheckDigit) k.upc_field[kUpcWithCheckDigit - 1] = ' ';
    }
    return State::kScanned;
}

}  // namespace

State entry_step(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    prepare_entry_step(e, kEntryPromptStep);
    show_refusal_again(l);
    e.state.keys.entry_step = 1;
    e.state.keys.field_input_mode = kFieldDigitsOrScan;
    e.state.writer.line_edit = 0;
    m.last_step_direct = false;
    if (m.scanned_pending) return State::kScannedPending;
    std::uint8_t key = kNoKey;
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, kFieldWidth, kEntryPrompt, kFieldDigitsOrScan, e.state.text.work_line, length,
                outcome);
    l.key = key;
    l.typed = length;
    l.field_outcome = outcome;
    if (in_review(e) && key != kKeyReview28 && key != kKeyReview26 && key != kKeyReview25)
        return State::kOrderStart;
    if (e.state.keys.selected_line >= 0) return State::kSelectedLine;
    if (outcome == kFieldCode) return typed_code(l);
    if (key == kKeyOrder) return State::kOrderKey;
    if (key == kKeyCode) return State::kCodeEntry;
    if (key >= kFirstPreset && key != kNoKey) {
        // What was typed before the key is its quantity or price: item entry reads it there.
        move_typed_text(l);
        return State::kItemEntry;
    }
    if (key == kKeyTender) return State::kTenderOptions;
    return typed_key(l);
}

State scanned_pending(Loop& l) {
    KeyEntryState& k = l.e.state.keys;
    l.e.state.main_loop.scanned_pending = 0;
    std::memcpy(k.current_entry, k.upc_field, kFieldWidth);
    k.current_entry_length = kScannedLength;
    return State::kScanned;
}

State key_wait(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    if (m.check_display_mode < kDisplayDirectKeys && !m.scanned_pending)
        m.check_display_mode = kDisplayDirectKeys;
    m.last_step_direct = true;
    // The wait after a field's entry swallows the Enter and at sign that come with its end; keys
    // read directly are no field's, and the at sign asks for its look-up here.
    e.state.keys.keypad_wait = 0;
    // The order screen takes digits (an item's code, the quantity before a preset key): the
    // keypad is up for them, and a key that is no digit takes it down.
    set_keypad_prompt(e, kEntryPadMode, kEntryPadPrompt);
    for (;;) {
        const std::uint32_t posted = unbuilt_notice_count(e);
        l.key = read_key(e);
        if (e.state.keys.selected_line >= 0) return State::kSelectedLine;
        if (m.seat_entry_pending > 0) {
            add_items_by_seat(e);
            m.seat_entry_pending = 0;
            return State::kPrompt;
        }
        if (l.key == kNoKey) {
            std::int16_t scanned = 0;
            read_scanner_code(e, kScannerPoll, scanned);
            if (scanned == 1) {
                std::memcpy(e.state.keys.current_entry, e.state.keys.upc_field, kFieldWidth);
                e.state.keys.current_entry_length = kFieldWidth;
                return State::kScanned;
            }
            tender_seams(e).print_queued_remote_orders(e, 0);
            continue;
        }
        if (l.key == kKeyQuery || l.key == kKeyAt) {
            std::int16_t result = 0;
            enter_item_lookup_code(e, result);
            // A look-up routine that posted the unbuilt notice instead: the message window that
            // the at sign opened for it goes again, and the loop comes back here with the notice
            // on the prompt. The window took the
            // keyboard with it: the key screen gets it back, or typed digits went nowhere until
            // the clock's next show.
            if (unbuilt_notice_count(e) != posted) {
                hide_keypad(e);
                focus_key_screen(e);
                return State::kKeyWait;
            }
            if (result > 0) return State::kResetEntry;
            prepare_entry_step(e, kEntryResetStep);
            if (m.digit_length > 0) display_text(e, m.digit_field, m.digit_length);
            std::memset(e.state.keys.current_entry, ' ', sizeof e.state.keys.current_entry);
            continue;
        }
        if (l.key < kFirstKeyCharacter || l.key > last_key_character(e)) hide_keypad(e);
        if (l.key == kKeySoftMenu) {
            std::int16_t result = 0;
            run_soft_key_menu(e, kSoftKeyMenu, result);
            m.soft_key_state = result;
            select_soft_keys(e, 1);
            if (m.soft_key_state == 1) return State::kSoftKeys;
            std::int16_t scanned = 0;
            read_scanner_code(e, kScannerAfterMenu, scanned);
            l.soft_result = result;
            return State::kSoftKeyResult;
        }
        if (l.key == kKeyIgnored27 || l.key == kKeyReview25) continue;
        // A check that is full with its pending server lines takes no more entries: the last
        // line the writer accepts is line 790, so the limit shows as the check reaches it.
        if (e.state.check.line_count + e.state.check.pending_server_lines >= kMaxCheckLines) {
            show_function_key_menu(e, kMenuLineLimit);
            return State::kResume;
        }
        State next = State::kKeyWait;
        if (direct_key(l, next)) return next;
        // A key whose routine is not built yet: the loop shows so and comes back here.
        if (unbuilt_notice_count(e) != posted) return State::kKeyWait;
        if (l.key == kKeyEnter || l.key == kKeyEditLines) {
            // The key took the keypad down; the order screen's wait goes on and wants it up.
            set_keypad_prompt(e, kEntryPadMode, kEntryPadPrompt);
            continue;
        }
        if (other_key(l, next)) return next;
    }
}

State item_entry(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    hand_over_quantity(l);
    std::int16_t outcome = 0;
    enter_plu_item(e, kEntryLookUp, l.key, outcome);
    if (std::optional<State> next = common_item_outcome(e, outcome)) return *next;
    switch (outcome) {
        case kItemNoCode:
            refuse_code(l);
            return State::kPrompt;
        case kItemRefused:
            end_item_display(l);
            return State::kClearFields;
        case kItemTenderCode:
        case kItemNote:
            return State::kCommit;
        case kItemOverLimit:
            return State::kSoftKeys;
        case kItemOutOfStock:
            return State::kKeyWait;
        case 8:
            return State::kSendMessage;
        case kItemGroupHeader:
            // A group's key opens the group's page on its first half, whichever half was shown;
            // the page keys turn the halves.
            e.state.presets.half = 0;
            return State::kPresetPage;
        case kItemPromptKind1:
            return State::kCodeEntry;
        case 17:
            // A recall key (*LOr, *Gas) left its own code on the prompt line as typed; the
            // recalled order's screen and choices follow with the prompt showing its entry area
            // again, not the function key's number.
            show_prompt_text(e, e.state.display.plain_prompt, kPromptLine);
            return State::kEntryScreen;
        case 18: {
            std::int16_t out = 0;
            interpret_scanned_code(e, 1, out);
            return out == 1 ? State::kClearFields : State::kSoftKeys;
        }
        case 19:
            return State::kFunctionKeys;
        default:
            break;
    }
    // Outcome 0 or above 19: the item is accepted.
    if (sending(e)) return State::kSendMessage;
    e.state.loop.entry_code[2] = static_cast<char>(l.key);
    e.state.loop.order_key_result = -1;
    std::int16_t group_mode = e.state.items.preset_group_mode;
    // The rest of the group's code is typed after the code the preset gave.
    l.code_typed_from = code_length(e);
    if (group_mode <= 0) {
        if (header_word(e, kHeaderMainLoop) != 0) e.state.functions.function_used = 1;
        return State::kCommit;
    }
    if (group_mode == 1) {
        m.entry_counter = 4;
        l.key = kNoKey;
    } else {
        m.entry_counter = 3;
        l.key = static_cast<std::uint8_t>(e.state.item.digits[1]);
    }
    return State::kQuantity;
}

State code_entry(Loop& l) {
    Engine& e = l.e;
    KeyEntryState& k = e.state.keys;
    if (k.current_entry_length <= 0) return State::kNewEntry;
    std::memset(e.state.item.digits, ' ', sizeof e.state.item.digits);
    std::memcpy(e.state.item.digits, k.current_entry, kCodeLength);
    if (static_cast<std::uint8_t>(k.current_entry[0]) > '8') {
        refuse_code(l);
        return State::kPrompt;
    }
    return State::kCodeItem;
}

State code_item(Loop& l) {
    Engine& e = l.e;
    KeyEntryState& k = e.state.keys;
    hand_over_quantity(l);
    e.state.main_loop.special_entry = 1;
    std::memset(k.current_entry, ' ', sizeof k.current_entry);
    k.current_entry_length = 0;
    std::int16_t outcome = 0;
    // The whole code is looked up from the index's start, not from where an earlier listing of
    // typed digits left its search.
    e.state.item.first_match = 0;
    enter_plu_item(e, kEntryLookUp, static_cast<std::uint8_t>(e.state.item.digits[0]), outcome);
    if (std::optional<State> next = common_item_outcome(e, outcome)) return *next;
    switch (outcome) {
        case kItemNoCode:
        case kItemRefused:
        case kItemTenderCode:
        case 8:
            refuse_code(l);
            return State::kPrompt;
        case kItemOverLimit:
            return State::kResume;
        case kItemOutOfStock:
            return State::kSoftKeys;
        default:
            return State::kCommit;
    }
}

State commit(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    if (m.quick_list_state == kQuickListOnce) e.state.facility.quick_list_options[1] = 0;
    commit_item_entry(e);
    m.pending_step = kPendingNewEntry;
    return State::kSoftKeys;
}

// The digit prompts of an item: while the counter is at most 3 it names the digit kind item entry
// lists by (first, second digit), one key each; then the rest of the code is collected.
State quantity(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    m.pending_step = kPendingQuantity;
    for (;;) {
        if (l.key != kNoKey && m.entry_counter <= 3) {
            std::int16_t outcome = 0;
            enter_plu_item(e, m.entry_counter, l.key, outcome);
            ++m.entry_counter;
            l.key = kNoKey;
        }
        if (m.entry_counter > 3) {
            m.entry_counter = 8;
            return State::kCodeCollection;
        }
        char before[kPromptLine];
        std::memcpy(before, e.state.display.prompt, sizeof before);
        char text[2];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        std::uint8_t key = kNoKey;
        read_code_key(e, code_length(e), key, text, length, outcome);
        if (key == kKeyClear) return clear_entry(l);
        if (key == kKeyAt && keep_quantity_for_item(l)) return State::kKeyWait;
        if (outcome == kFieldEnded && key != kKeyAt) return State::kResetEntry;
        if (outcome == kFieldSoftKey) {
            l.soft_result = length;
            return State::kSoftKeyResult;
        }
        // A preset key after digits rings its item with them as its quantity: the digits typed
        // so far were no code.
        if (outcome == kFieldPresetKey && key >= kFirstPreset && key != kNoKey) {
            typed_digits_as_quantity(l);
            l.key = key;
            return State::kItemEntry;
        }
        if (outcome == kFieldPresetKey || outcome == kFieldCode) return State::kSoftKeysFlags;
        bool improper = outcome == kFieldControlKey || (key == kFirstKeyCharacter && m.entry_counter == 3) ||
                        key < kFirstKeyCharacter || key > last_key_character(e);
        if (improper) {
            show_prompt_text(e, before, kPromptLine);
            show_function_key_menu(e, kMenuImproperEntry);
            continue;
        }
        l.key = key;
    }
}

// The rest of the code, typed after the digits item entry has taken, until Enter. A code is five
// characters: a longer one names no item, and is never cut to the item its first five name.
State code_collection(Loop& l) {
    Engine& e = l.e;
    e.state.main_loop.pending_step = kPendingCodeCollection;
    char* digits = e.state.item.digits;
    const int taken = code_length(e);
    int count = 0;
    for (;;) {
        std::uint8_t key = kNoKey;
        char text[2];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        char before[kPromptLine];
        std::memcpy(before, e.state.display.prompt, sizeof before);
        read_code_key(e, taken + count, key, text, length, outcome);
        if (key == kKeyBack || key == kKeyPresetPage) continue;
        if (key >= kFirstPreset && key != kNoKey) {
            typed_digits_as_quantity(l);
            l.key = key;
            return State::kItemEntry;
        }
        if (key == kKeyClear) return clear_entry(l);
        if (key == kKeyAt) {
            if (keep_quantity_for_item(l)) return State::kKeyWait;
            continue;
        }
        if (key == kKeyEnter) break;
        if (outcome != kFieldDone || length != 1) continue;
        if (text[0] < kFirstKeyCharacter || text[0] > '9') {
            show_prompt_text(e, before, kPromptLine);
            show_function_key_menu(e, kMenuImproperEntry);
            continue;
        }
        if (taken + count < kDigitsField) digits[taken + count] = text[0];
        ++count;
        const int shown = taken + count < kDigitsField ? taken + count : kDigitsField;
        show_prompt_text(e, digits, static_cast<std::int16_t>(shown));
    }
    if (count > kLongestCollection) {
        display_message(e, kMessageImproper);
        beep_until_clear(e, 0);
        return State::kClearFields;
    }
    if (taken + count > kCodeLength) {
        refuse_code(l);
        return State::kPrompt;
    }
    return State::kCodeItem;
}

}  // namespace pos::engine::main_loop
