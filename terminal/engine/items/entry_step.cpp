/*
 * Readies the terminal for the operator's next entry and settles which check it goes to. The entry
 * kind selects the path: item entry tests the cash drawer and rebuilds the top line before
 * prompting, amount entry only prompts, and kinds 4 to 7 work out the current check. Results are
 * left in the shared engine state, where the entry mode flag and the current check are set for the
 * steps that follow. Only the check path can return something other than 0.
 */
#include "terminal/engine/items/entry_step.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kDrawerTest = 0;
constexpr std::int16_t kCloseDrawerMessage = 244;
constexpr std::int16_t kItemEntryMessage = 634;
constexpr std::int16_t kAmountMessage = 592;
constexpr std::int16_t kCodeMessage = 591;
constexpr std::int16_t kCheckNumberTender = 291;
constexpr std::int16_t kCheckNumber = 292;
constexpr std::int16_t kInvalidCheck = 43;
constexpr std::int16_t kCheckTendered = 42;
constexpr std::int16_t kManagerOn = 602;
constexpr int kManagerOnLength = 9;
constexpr std::int16_t kActiveButton3 = 3;
constexpr std::int16_t kManagerLevel = 9;
constexpr char kClear = 20;

// Working check line columns (from 0).
constexpr int kLineSplitFlag = 8;
constexpr int kLineCheckDigit = 26;
constexpr int kLineType = 79;
constexpr int kLineReversal = 121;

// The status goes back to unknown before each test, so a test that reports nothing is not taken
// for an open drawer. A drawer that stays open gets 20 messages and 21 tests, then the step goes
// on.
void drawer_step(Engine& e) {
    std::int16_t status = kDrawerUnknown;
    open_cash_drawer(e, kDrawerTest, status);
    for (int asked = 0; status == kDrawerOpen && asked < kDrawerCloseRequests; ++asked) {
        show_message_box(e, kCloseDrawerMessage);
        status = kDrawerUnknown;
        open_cash_drawer(e, kDrawerTest, status);
    }
    DisplayState& d = e.state.display;
    if (d.kept_line1_flag > 0)
        std::memcpy(d.line1, d.kept_line1, kLine1);
    else
        std::memset(d.line1, ' ', kLine1);
    d.line1_result = request_text(e, shell::REQ_TOP_FIELD_TEXT_1, d.line1, kLine1);
}

void item_step(Engine& e, std::int16_t kind) {
    drawer_step(e);
    if (kind == 1) {
        show_prompt(e, kItemEntryMessage, 'x', 12);
        e.state.loop.entry_mode_flag = 1;
    } else {
        show_prompt(e, kItemEntryMessage, 'x', 5);
        std::memset(e.state.loop.entry_code, 'm', sizeof e.state.loop.entry_code);
        e.state.loop.entry_mode_flag = 0;
    }
    if (e.state.order.employee_level == kManagerLevel) {
        char text[kMessageRecordLength];
        get_message_text(e, kManagerOn, kManagerOnLength, text);
        update_active_panel(e, kActiveButton3, text, kManagerOnLength);
    }
    e.state.loop.scanned_entry = 0;
}

// Asks for the check digit until a valid one or CLEAR; false on CLEAR.
bool choose_check(Engine& e, std::int16_t kind) {
    CheckState& c = e.state.check;
    bool tender = e.state.order.tender_mode > 0;
    // A check preselected for the tender is taken without a question; the line's digit and the
    // last chosen digit stay as they were.
    if (tender && e.state.order.preselected_check > 0) {
        c.current_check = e.state.order.preselected_check;
        return true;
    }
    for (;;) {
        // Kind 4 starts from the digit chosen last, the other kinds from the working line's own.
        // Each round reads the stored digit again, so a refused one is not offered back.
        char digit = kind == 4 ? c.last_check_digit : c.working_line[kLineCheckDigit];
        choose_digit_option(e, &digit);
        if (digit == kClear) return false;
        // The guest digit is the highest check, held as a character: with '3', '1' to '3' pass and
        // '4' is asked again.
        if (digit < '1' || digit > c.guest_digit) {
            show_message_box(e, kInvalidCheck);
            continue;
        }
        if (tender && c.tendered[digit - '0'] <= 0) {
            show_message_box(e, kCheckTendered);
            continue;
        }
        c.current_check = static_cast<std::int16_t>(digit - '0');
        if (kind == 5) c.working_line[kLineCheckDigit] = digit;
        if (kind == 4) c.last_check_digit = digit;
        return true;
    }
}

std::int16_t check_step(Engine& e, std::int16_t kind) {
    CheckState& c = e.state.check;
    // Check 1 stands unless a choice replaces it: a kind 5 line that fails the next test, a single
    // guest and CLEAR all end with 1.
    c.current_check = 1;
    bool item_line = c.working_line[kLineSplitFlag] == '1' && c.working_line[kLineType] != 'm';
    if (kind == 5 && !item_line) return 0;
    if (c.guest_digit < '1') c.guest_digit = '1';
    // Marked ahead of the question, so the line gets its 'r' even when there is only one check.
    if (e.state.modes.reversal == '1') c.working_line[kLineReversal] = 'r';
    if (c.guest_digit != '1') {
        show_prompt(e, e.state.order.tender_mode > 0 ? kCheckNumberTender : kCheckNumber, 'x', 1);
        if (!choose_check(e, kind)) return kStepCleared;
    }
    if (kind == 4) {
        show_prompt(e, kCodeMessage, 'x', 5);
        e.state.loop.entry_mode_flag = 0;
    }
    return 0;
}

}  // namespace

std::int16_t prepare_entry_step(Engine& e, std::int16_t kind) {
    if (kind == 1 || kind == 2) {
        item_step(e, kind);
    } else if (kind == 3) {
        show_prompt(e, kAmountMessage, 'x', 8);
        e.state.loop.entry_mode_flag = 1;
    } else if (kind >= 4 && kind <= 7) {
        return check_step(e, kind);
    }
    return 0;
}

}  // namespace pos::engine
