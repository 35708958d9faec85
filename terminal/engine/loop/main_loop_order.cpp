// The main loop's order states: the order keys and the soft-key menu results, the tender options,
// the line functions, finishing, tendering, reprinting and sending an order, a selected list
// line, a scanned code, and the preset and item group pages.
#include <cstring>

#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/order_stream.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/items/plu_item_entry.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop_steps.h"
#include "terminal/engine/orders/customer_history.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_requests.h"
#include "terminal/engine/server/server_seams.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine::main_loop {

namespace {

// Passed on both calls to handle_order_key in this namespace: the typed key in order_key and the
// drawer key in soft_key_result.
constexpr std::int16_t kOrderKeyMode = 2;
// Written to order_key_result by finish_order, close_order, tender and reprint. It is the same
// value that order_key handles as case 4, so a finish from the menu leaves the same mark as the
// order key.
constexpr std::int16_t kFinished = 4;
// Serves both as a toggle_tender_option result and as the tender kind stored for it.
constexpr std::int16_t kTenderKindAll = 20;
constexpr std::int16_t kTenderKindReprint = 5;
constexpr int kOptionSoftKeys = 176;
constexpr int kOptionCheckSlips = 182;
constexpr int kOptionKeyHandling = 222;
// The menu's "4 Drawer": the order key that opens the operator's cash drawer (on an empty check).
constexpr std::uint8_t kDrawerKey = 19;
constexpr std::int16_t kStreamRecord = 1;
constexpr std::int16_t kLineActionAll = 3;
constexpr std::int16_t kLineActionPending = 1;
constexpr std::int16_t kReprintMode = 1;  // the current order again: its lines stay for the send
// Preset before each reprint_previous_order call, so a call that sets no result reads as a return
// to the prompt.
constexpr std::int16_t kReprintPrompt = 2;
constexpr std::int16_t kReprintSend = 1;
constexpr std::int16_t kTenderReprint = 2;
constexpr std::uint16_t kReturnOrder = 11;
// Offset of a blank-padded number in the order header: with the size below it takes bytes 29 to
// 34.
constexpr int kTableNumber = 29;
constexpr int kTableNumberSize = 6;
constexpr int kBoxText = 20;
constexpr int kItemName = 8;
constexpr char kLineActionDone[] = "Marked ";
constexpr char kLineActionNoLine[] = "NO Items";

// The empty check's box, with a beep.
void empty_check_box(Engine& e) {
    char text[kBoxText] = {};
    std::memcpy(text, kEmptyCheckBox, sizeof kEmptyCheckBox - 1);
    beep_message(e, text);
}

// The line the line action (Corrct) marks: the pending list row, the line touched, else the last.
std::int16_t line_action_target(const Engine& e, std::int16_t touched) {
    // The pending row wins over the touched line, and a row outside 1..count falls back to the
    // last line. With 5 lines, touched 3 and nothing pending gives 3; pending 7 gives 5, not 3. On
    // an empty check the count itself, 0, comes back, which say_line_action takes as no line.
    const std::int16_t pending = e.state.display.pending_list_row;
    const std::int16_t count = e.state.check.line_count;
    const std::int16_t n = pending > 0 ? pending : touched;
    return n >= 1 && n <= count ? n : count;
}

// The next prompt says what the line action did: the item of the line it marked ("Marked
// CLASSIC"), or that the check has no line for it.
void say_line_action(Engine& e, std::int16_t marked) {
    CheckKeysState& k = e.state.modifiers.keys;
    // The field is blank-filled first because the copies below leave out their terminators;
    // without this the tail of an earlier, longer prompt would still show.
    std::memset(k.held_prompt_text, ' ', sizeof k.held_prompt_text);
    if (marked < 1) {
        std::memcpy(k.held_prompt_text, kLineActionNoLine, sizeof kLineActionNoLine - 1);
    } else {
        char line[CheckLine::kSize];
        e.state.tables.read(Role::kCheckLines, marked, line);
        std::memcpy(k.held_prompt_text, kLineActionDone, sizeof kLineActionDone - 1);
        // The item name goes straight after the 7 characters of "Marked ", so the prompt takes 15
        // characters at most. The name is cut at 8.
        std::memcpy(k.held_prompt_text + sizeof kLineActionDone - 1, line + CheckLine::kDescription,
                    kItemName);
    }
    k.held_prompt = 1;
}

// Looks at exactly n characters and does not stop at a terminator, so it suits fixed-width,
// blank-padded fields. A zero byte counts as filled.
bool blank_field(const char* f, int n) {
    for (int i = 0; i < n; ++i)
        if (f[i] != ' ') return false;
    return true;
}

// The look-up path of order-key result 9.
State look_up(Loop& l) {
    std::int16_t result = 0;
    enter_item_lookup_code(l.e, result);
    // Code entry follows when the look-up gave no positive result and a line edit is still
    // pending; otherwise a new entry starts. The pending edit is tested after the look-up has run.
    if (result > 0 || l.e.state.main_loop.pending_line_edit == 0) return State::kNewEntry;
    return State::kCodeEntry;
}

// The shared answer when a step is asked for during a send: the menu tells the operator to
// complete the entry, and the requested step is not started.
State in_a_send(Loop& l) {
    show_function_key_menu(l.e, kMenuCompleteEntry);
    return State::kSoftKeys;
}

State stream(Loop& l) {
    Engine& e = l.e;
    if (in_review(e)) return State::kOrderStart;
    if (e.state.keys.last_key != kKeyStream) return State::kResume;
    // The record goes out before the service level is looked at, so it is sent whichever state
    // follows.
    send_order_stream_record(e, kStreamRecord);
    if (service_level(e) <= 0) return State::kSendMessage;
    // With a service level above zero the line count decides: lines on the check keep the operator
    // here with the menu, a negative count goes to the tender, and exactly zero goes to the
    // reprint.
    if (e.state.check.line_count > 0) {
        show_function_key_menu(e, kMenuCompleteEntry);
        return State::kResume;
    }
    if (e.state.check.line_count < 0) return State::kTender;
    return State::kReprint;
}

}  // namespace

// The handler leaves its answer in order_key_result, and the switch turns that into the next
// state. A result without a case goes back to the soft keys.
State order_key(Loop& l) {
    Engine& e = l.e;
    loop_seams(e).handle_order_key(e, kOrderKeyMode, l.key);
    e.state.main_loop.entry_length = 2;
    switch (e.state.loop.order_key_result) {
        case 1:
            return State::kFunctionKeys;
        case 2:
            // The box appears when the entry style and the option are both zero or below and the
            // check is empty. The next state is the soft keys either way.
            if (e.state.facility.loaded.entry_style <= 0 && option_word(e, kOptionSoftKeys) <= 0 &&
                empty_check(e))
                empty_check_box(e);
            return State::kSoftKeys;
        case 3:
            // An empty check may still go to the tender if something stands in the quantity field;
            // the box is for when both are empty.
            if (empty_check(e) && blank_field(e.state.main_loop.quantity_field, kQuantityFieldWidth)) {
                empty_check_box(e);
                return State::kSoftKeys;
            }
            return State::kTender;
        case 4:
            // Set before the check is tested, so the input mode changes even when an empty check
            // sends the operator back to the function keys.
            e.state.keys.field_input_mode = 5;
            return empty_check(e) ? State::kFunctionKeys : State::kFinishOrder;
        case 5:
            return State::kSendOrder;
        case 6:
            return State::kCloseOrder;
        case 7:
        case 8:
            return State::kReprint;
        case 9:
            return look_up(l);
        default:
            return State::kSoftKeys;
    }
}

// Maps the menu's choice to a state. Choices that load lines, reorder or take a name first test
// for a send in progress, since they would change the order being sent.
State soft_key_result(Loop& l) {
    Engine& e = l.e;
    switch (l.soft_result) {
        case 1:
            return State::kCloseOrder;
        case 2:
            // The order matters: the selected order must be in place before its type is applied,
            // and the lines are redrawn last so that they show both.
            select_order_from_list(e);
            apply_order_type(e);
            redisplay_check_lines(e, 0);
            return State::kSoftKeys;
        case 3:
            if (sending(e)) return in_a_send(l);
            load_server_order_lines(e);
            return State::kSoftKeys;
        case 4:
            loop_seams(e).handle_order_key(e, kOrderKeyMode, kDrawerKey);
            return State::kSendOrder;
        case 5:
            return State::kFinishOrder;
        case 6:
            if (sending(e)) return in_a_send(l);
            reorder_last_round(e);
            return State::kPrompt;
        case 7:
            loop_seams(e).enter_guest_count(e);
            return State::kSoftKeys;
        case 8:
            return stream(l);
        case 9:
            return State::kLineFunction;
        case 10:
            if (sending(e)) return in_a_send(l);
            enter_customer_name(e, 2);
            return State::kSoftKeys;
        default:
            return in_review(e) ? State::kOrderStart : State::kResume;
    }
}

State tender_options(Loop& l) {
    Engine& e = l.e;
    std::int16_t result = 0;
    toggle_tender_option(e, result);
    // Result 20 also falls in the 14 to 20 range below, so it stores the tender kind and then goes
    // on to a new entry.
    if (result == kTenderKindAll) e.state.main_loop.tender_kind = kTenderKindAll;
    if (result == 1) return look_up(l);
    if (result == 2) return State::kSoftKeysFlags;
    if (result == 3) return State::kLineFunction;
    if (result == 4 || result == 8 || (result >= 14 && result <= 20)) return State::kNewEntry;
    if ((result >= 5 && result <= 7) || (result >= 10 && result <= 13)) return State::kOrderKey;
    if (result == 9) return State::kLineAction;
    // The tests above cover 1 to 20 without a gap, so this is reached for zero, which is also the
    // preset value, and for anything outside that range.
    show_function_key_menu(e, kMenuNotAcceptable);
    return State::kKeyWait;
}

State line_action(Loop& l) {
    Engine& e = l.e;
    std::int16_t out = 0;
    // selected_line counts from 0 with -1 for no selection, while check lines count from 1. No
    // selection therefore becomes 0, which line_action_target treats as no touched line.
    const auto touched = static_cast<std::int16_t>(e.state.keys.selected_line + 1);
    // Worked out before the dispatch, from the pending row and line count as they stand now,
    // because the action may change them.
    const std::int16_t marked = line_action_target(e, touched);
    dispatch_line_action(e, kLineActionPending, touched, out);
    e.state.keys.selected_line = -1;
    say_line_action(e, marked);
    // A positive result means the action was held for a manager; the prompt text set above stays
    // in place for later.
    if (out > 0) {
        show_function_key_menu(e, kMenuSeeManager);
        return State::kNewEntry;
    }
    return State::kPrompt;
}

State line_function(Loop& l) {
    Engine& e = l.e;
    if (in_review(e)) return State::kOrderStart;
    // Unless the option is 1, a print still waiting holds the line function back and the loop
    // resumes without touching any line.
    if (option_word(e, kOptionKeyHandling) != 1) {
        std::int16_t waiting = 0;
        check_pending_print(e, waiting);
        if (waiting > 0) return State::kResume;
    }
    if (empty_check(e)) return State::kTender;
    std::int16_t out = 0;
    // Acts on the whole check, so the touched line is passed as 0. On an empty check the function
    // has already left for the tender.
    dispatch_line_action(e, kLineActionAll, 0, out);
    if (out <= 0) return State::kTender;
    show_function_key_menu(e, kMenuSeeManager);
    return State::kNewEntry;
}

State finish_order(Loop& l) {
    l.e.state.loop.order_key_result = kFinished;
    return l.e.state.main_loop.tender_option_flag == 1 ? State::kPrompt : State::kTender;
}

State close_order(Loop& l) {
    Engine& e = l.e;
    const MainLoopState& m = e.state.main_loop;
    e.state.loop.order_key_result = kFinished;
    // An empty check has nothing to close unless its order was already sent; sent_order lets that
    // case go on.
    if (empty_check(e) && m.sent_order == 0) return State::kFunctionKeys;
    if (in_review(e)) return State::kOrderStart;
    if (m.tender_option_flag == 1) return State::kPrompt;
    // Without a service level the order goes straight to the send; otherwise it passes through the
    // tender first.
    return service_level(e) <= 0 ? State::kSendOrder : State::kTender;
}

State tender(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    if (sending(e)) return in_a_send(l);
    // Read once before the payment, so the choices after tender_payment use the level the tender
    // began with.
    std::int16_t level = service_level(e);
    if (in_review(e) || (m.tender_kind == kTenderKindReprint && level > 0)) return State::kReprint;
    std::uint16_t status = 0;
    tender_payment(e, status);
    // The status is unsigned but is read as signed: 65535 becomes -1 and, like 0, leads back to
    // the function keys.
    if (static_cast<std::int16_t>(status) <= 0) return State::kFunctionKeys;
    if (status == kTenderReprint && level > 0) {
        bool slips = option_word(e, kOptionCheckSlips) == 2 && m.tender_kind == 1 && level == 1;
        // Two reprints are made here in a row. The mark and the result are set afresh for each
        // pass, so the second does not start from what the first left behind.
        if (slips) {
            for (int copy = 0; copy < 2; ++copy) {
                e.state.loop.order_key_result = kFinished;
                std::int16_t result = kReprintPrompt;
                item_seams(e).reprint_previous_order(e, kReprintMode, result);
            }
            if (in_review(e)) return State::kPrompt;
        } else {
            // Level 1 with tender kind 1 goes by way of the reprint state; other levels or kinds
            // clear the flag and go on to the send.
            m.print_again = level == 1 && m.tender_kind == 1 ? 1 : 0;
            if (m.print_again) return State::kReprint;
        }
    }
    return State::kSendOrder;
}

State reprint(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    e.state.loop.order_key_result = kFinished;
    // Without an answer the order goes back to the prompt rather than round to the tender again.
    std::int16_t result = kReprintPrompt;
    item_seams(e).reprint_previous_order(e, kReprintMode, result);
    // In review the list view, the pending row and the typed quantity are cleared, so they do not
    // carry over into the next entry.
    if (in_review(e)) {
        clear_list_view(e);
        e.state.display.pending_list_row = 0;
        std::memset(m.quantity_field, ' ', sizeof m.quantity_field);
    }
    if (result == kReprintSend) return State::kSendOrder;
    // A reprint that goes on to the send leaves the customer's history to the send.
    update_customer_history(e, kHistoryReprint);
    if (result == kReprintPrompt) return State::kPrompt;
    return State::kTender;
}

State send_order(Loop& l) {
    Engine& e = l.e;
    show_function_key_menu(e, kMenuSending);
    std::uint16_t result = 0;
    order_seams(e).send_order_to_server(e, 'W', result);
    // Read as signed, a result above zero ends the step here: the order is not marked as the
    // previous one, and neither the host answer nor the customer history is handled.
    if (static_cast<std::int16_t>(result) > 0) return State::kResume;
    e.state.functions.previous_order = 1;
    print_host_answer(e);
    update_customer_history(e, kHistoryAfterSend);
    // The send is done: "Sending In Process" does not stay for the next operator to read.
    show_function_key_menu(e, kMenuPrompt);
    return State::kOrderStart;
}

State send_message(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    if (in_review(e)) return State::kOrderStart;
    // Cleared before the test below, so an empty check is not held back by the mark of an earlier
    // send.
    if (empty_check(e)) m.sent_order = 0;
    if (m.sent_order == 1) return in_a_send(l);
    // Set ahead of the message, so that the send is already marked while the message goes out.
    e.state.functions.sending = 1;
    send_server_message(e, kReturnOrder, kOrderHeaderSize, e.state.order.header);
    if (empty_check(e)) m.sent_and_emptied = 1;
    std::int32_t table = 0;
    // The table number is taken from the header just sent, and that table's status is then set to
    // 0.
    table = shell::field_to_int(e.state.order.header + kTableNumber, kTableNumberSize);
    panels::set_table_status(e, static_cast<std::int16_t>(table), 0);
    show_function_key_menu(e, kMenuPrompt);
    return State::kOrderStart;
}

State selected_line(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    // Keeps the chosen line as a number from 1, so row 0 is stored as 1. The selection is then
    // reset to -1 so that the same touch is not handled twice.
    m.pending_line_edit = static_cast<std::int16_t>(e.state.keys.selected_line + 1);
    e.state.keys.selected_line = -1;
    std::int16_t out = 0;
    check_line_edit(e, out);
    // A positive answer from check_line_edit takes precedence and opens the discount choice.
    // Failing that, a pending seat entry or seat change comes before the edit of sent lines.
    if (out > 0)
        choose_item_discount(e, 2);
    else if (m.seat_entry_pending > 0 || e.state.functions.seat_change == 1)
        change_items_by_seat(e);
    else
        edit_sent_check_lines(e);
    return State::kPrompt;
}

State scanned(Loop& l) {
    // A code typed with Enter (as a keyboard scanner types it) waits in the entry field: it is
    // the scanned code, its length the scanned length. The scanner's own code is waiting already.
    KeyEntryState& k = l.e.state.keys;
    ScannerState& s = l.e.state.scanner;
    // A length set by the scanner takes precedence; the typed entry is used when there is none,
    // and an empty entry copies nothing.
    if (s.scanned_length <= 0 && k.current_entry_length > 0) {
        std::memcpy(k.upc_field, k.current_entry, sizeof k.upc_field);
        s.scanned_length = k.current_entry_length;
    }
    std::int16_t out = 0;
    interpret_scanned_code(l.e, 0, out);
    return out == 1 ? State::kClearFields : State::kSoftKeys;
}

State preset_page(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    // The toggle is the half of the page that the panel shows: the page keys turn the page.
    std::int16_t& toggle = e.state.presets.half;
    e.state.loop.order_key_result = 0;
    toggle = toggle == kFirstHalf ? kSecondHalf : kFirstHalf;
    // Coming from a screen kind at or below PLU entry, the half starts at 0 instead of the flipped
    // value. This must be tested before the next line overwrites the screen kind.
    if (m.entry_screen_kind <= kScreenPluEntry) toggle = 0;
    m.entry_screen_kind = kScreenPresetPage;
    show_preset_key_page(e);
    std::int16_t step = e.state.keys.entry_step;
    // Steps 1 and 2 leave with the half kept, so the next visit turns the page. Any other step
    // resets the half and runs the item entry.
    if (step == 1) return State::kEntryStep;
    if (step == 2) return State::kKeyWait;
    toggle = 0;
    std::int16_t outcome = 0;
    enter_plu_item(e, kEntryReset, kNoKey, outcome);
    if (step == 1) return State::kEntryStep;
    if (step == 2) return State::kKeyWait;
    return State::kOrderKey;
}

State group_keys(Loop& l) {
    Engine& e = l.e;
    MainLoopState& m = e.state.main_loop;
    std::int16_t shown = 1;
    // The first visit starts from group code 1, blank-padded to the six characters copied, without
    // a terminator.
    if (l.first_group) std::memcpy(e.state.loop.entry_code, "1     ", 6);
    show_item_group_keys(e, l.first_group ? 1 : 2, shown);
    // Cleared before the result is tested, so later visits pass 2 and keep the entry code even if
    // no keys were shown this time.
    l.first_group = false;
    // Preset to 1, so the entry is reset unless the call changes it; the display mode and screen
    // kind are set once the group keys are up.
    if (shown == 1) return State::kResetEntry;
    m.check_display_mode = kDisplayGroupKeys;
    m.entry_screen_kind = kScreenGroupKeys;
    return State::kKeyWait;
}

}  // namespace pos::engine::main_loop
