/*
 * Lets the operator assign check lines to split checks 1 to 9 on the order screen, or lists the
 * lines grouped by split check. Both views load a line into the shared working line and build its
 * list row from there. In the editing walk, the key loop returns an outcome that tells the outer
 * loop whether to go on, go back or leave; a touched row arrives separately through selected_line.
 * pending_list_row decides whether a built row is appended or replaces an existing one, so it has
 * to be set before the row is built. Both views leave through the same closing steps, which bring
 * the normal order screen back.
 */
#include "terminal/engine/check/split_check_screen.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/check/check_menus.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/check/split_checks.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/screen/soft_keys.h"

namespace pos::engine {

// The screen's own names (named: the room's files are compiled together).
namespace split_screen {

using cl = CheckLine;
using oc = OptionCaption;

constexpr std::int16_t kSplitChecksMessage = 137;
constexpr std::int16_t kImproperEntry = 34;
constexpr std::int16_t kVoidText = 295;
constexpr std::int16_t kSplitKeys = 9;
constexpr std::int16_t kCaptionsAsStanding = 0;
constexpr int kRowLength = 75;
constexpr int kRowText = 20;
// Columns count from 1 here, so the mark lands at index 70 of the row.
constexpr int kVoidColumn = 71;
constexpr char kLinePrompt[] = "                      Ck# -   ";
static_assert(sizeof kLinePrompt - 1 == 30);
// Index of the '-' in kLinePrompt, which the split digit replaces.
constexpr int kPromptDigit = 26;
constexpr int kGroupedMark = 8;  // '1': the line is shown in the grouped view
constexpr char kKeptMark = '1';
constexpr std::uint8_t kNextLine = 10;
constexpr std::uint8_t kFinish = 20;
constexpr std::uint8_t kPreviousLine = 24;
// A marked option key is drawn on this face instead of the panel's own.
constexpr std::uint32_t kMarkedFace = 0x0000FFFF;
// These three are option slots counted from 1; the split digits take the slots between and after
// them.
constexpr int kVoidMark = 1;
constexpr int kHeldMark = 5;
constexpr int kCreditMark = 9;

bool split_modifier_line(const char* l) {
    return l[cl::kLineType] == 'm';
}
bool split_void_line(const char* l) {
    return l[cl::kVoid] == 'V';
}

// The line's split check 1-9; any other digit counts as 1.
int split_of(const char* l) {
    const char d = l[cl::kSplit];
    return d >= '1' && d <= '9' ? d - '0' : 1;
}

void show_line_prompt(Engine& e, const char* l) {
    char text[30];
    std::memcpy(text, kLinePrompt, sizeof text);
    // The void text is limited to 20 characters, which keeps it clear of "Ck#" at index 22.
    if (split_void_line(l)) get_message_text(e, kVoidText, 20, text);
    if (l[cl::kVoid] == 'H') std::memcpy(text, kHeldPrompt, sizeof kHeldPrompt - 1);
    // Copied last, so on a line that is also void or held the reversed prompt covers the start of
    // the earlier text.
    if (l[cl::kRefund] == 'r') std::memcpy(text, kReversedPrompt, sizeof kReversedPrompt - 1);
    text[kPromptDigit] = static_cast<char>('0' + split_of(l));
    show_prompt_text(e, text, sizeof text);
}

// The option keys that tell the line's state: void, held, a credit amount, and the key of the
// line's split check.
void mark_options(Engine& e, const char* l) {
    bool marks[oc::kCount + 1] = {};
    if (split_void_line(l)) marks[kVoidMark] = true;
    if (l[cl::kVoid] == 'H') marks[kHeldMark] = true;
    // A '-' anywhere in the 8 amount characters marks a credit, wherever the sign stands in the
    // field.
    if (std::memchr(l + cl::kAmount, '-', 8) != nullptr) marks[kCreditMark] = true;
    const int d = split_of(l);
    // Skips slots 1, 5 and 9, which hold the state marks: checks 1-3 use slots 2-4, checks 4-6
    // slots 6-8 and checks 7-9 slots 10-12. For check 4 that is 4 + 1 + 3 / 3 = 6.
    marks[d + 1 + (d - 1) / 3] = true;
    build_check_option_captions(e, kOptionsSplitOnly);
    for (int slot = 1; slot <= oc::kCount; ++slot)
        if (marks[slot])
            platform::put_u32(e.state.check_options.panel + (slot - 1) * oc::kSize + oc::kFaceColour,
                              kMarkedFace);
    show_check_options(e, kOptionsAsShown);
}

// The list as the line screen starts it, and every time the walk passes the last line.
void list_lines(Engine& e) {
    e.state.loop.check_edit = 1;
    clear_list_view(e);
    select_soft_keys(e, kSplitKeys);
    show_check_options(e, kCaptionsAsStanding);
    // With no line current, the rows built below are appended; a row number left from the previous
    // line would make them replace that row.
    e.state.display.pending_list_row = -1;
    e.state.keys.selected_line = -1;
    CheckState& c = e.state.check;
    for (std::int16_t n = 1; n <= c.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, c.working_line);
        add_split_line_row(e);
    }
}

// The line kept: marked, written back, its row rebuilt and redrawn.
void keep_line(Engine& e, std::int16_t n) {
    CheckState& c = e.state.check;
    // Set even when the split digit stays the same, so passing a line with the next-line key marks
    // it changed too.
    c.working_line[cl::kChanged] = kKeptMark;
    e.state.tables.write(Role::kCheckLines, n, c.working_line);
    // Makes the row built next replace row n instead of adding another.
    e.state.display.pending_list_row = n;
    add_split_line_row(e);
    refresh_list_row(e, n);
}

// The line before n that is no modifier line (n itself from the first line).
std::int16_t previous_line(Engine& e, std::int16_t n) {
    char l[cl::kSize];
    for (std::int16_t m = static_cast<std::int16_t>(n - 1); m >= 1; --m) {
        e.state.tables.read(Role::kCheckLines, m, l);
        if (!split_modifier_line(l)) return m;
    }
    return n;
}

// Shared by both views and by a stop request, so check_edit is cleared and the totals are
// refreshed however the screen ends.
void finish(Engine& e) {
    e.state.display.pending_list_row = 0;
    e.state.keys.selected_line = -1;
    split_checks::redisplay_check_lines(e, 1);
    open_check_options_panel(e);
    show_preset_panel(e);
    display_message(e, 0);
    e.state.loop.check_edit = 0;
    refresh_check_totals(e, 0);
}

// kNext and kTouched are handled alike by the walk; after a touch it is selected_line, still set,
// that picks the next line.
enum class After { kNext, kTouched, kPrevious, kFinish, kStop };

// Step 7: the keys for line n (the working line).
After read_line_keys(Engine& e, std::int16_t n) {
    CheckState& c = e.state.check;
    for (;;) {
        const std::uint8_t key = read_key(e);
        // A touched row ends work on this line: the line is kept, and selected_line is left set
        // for the outer loop to read.
        if (e.state.keys.selected_line >= 0) {
            keep_line(e, n);
            return After::kTouched;
        }
        // No key is the idle case, the one place where a stop request is noticed while waiting.
        if (key == kNoKey) {
            if (stop_requested(e)) return After::kStop;
            continue;
        }
        if (key == kNextLine) {
            keep_line(e, n);
            return After::kNext;
        }
        // Going back or finishing writes nothing for the current line.
        if (key == kPreviousLine) return After::kPrevious;
        if (key == kFinish) return After::kFinish;
        if (key < '1' || key > '9') return After::kNext;
        // A void line keeps its split check whatever digit is pressed, but it is still marked and
        // the walk moves on.
        if (!split_void_line(c.working_line)) {
            // Compared as characters: a check without a count of split checks takes no digit.
            if (key > static_cast<std::uint8_t>(e.state.order.header[oq::kHdrCheckCount.at])) {
                // With a count of '3', keys 1 to 3 are taken, while 4 shows the message and waits
                // for another key on the same line.
                display_message(e, kImproperEntry);
                continue;
            }
            c.working_line[cl::kSplit] = static_cast<char>(key);
        }
        keep_line(e, n);
        return After::kNext;
    }
}

}  // namespace split_screen

void add_split_line_row(Engine& e) {
    using namespace split_screen;
    const char* l = e.state.check.working_line;
    char text[kRowText];
    std::memset(text, ' ', sizeof text);
    if (split_modifier_line(l)) {
        // Modifier text starts one column further right than an item's description, which sets it
        // under its item.
        std::memcpy(text + 4, l + cl::kText, 16);
    } else {
        std::memcpy(text + 3, l + cl::kDescription, 8);
        std::memcpy(text + 12, l + cl::kAmount, 8);
    }
    const int d = split_of(l);
    char row[kRowLength];
    std::memset(row, ' ', sizeof row);
    // Each split check shifts the text by 3 columns: check 1 starts at 0 and check 9 at 24, ending
    // at 43, well before the void column. The text begins with at least three blanks, so for check
    // 1 the digit and void mark written next cover none of it.
    std::memcpy(row + 3 * (d - 1), text, sizeof text);
    row[0] = static_cast<char>('0' + d);
    row[2] = l[cl::kVoid];
    if (split_void_line(l)) row[kVoidColumn - 1] = 'V';
    add_list_line(e, row, kRowLength);
}

void edit_split_checks_run(Engine& e) {
    using namespace split_screen;
    CheckState& c = e.state.check;
    if (c.line_count < 1) return;
    hide_preset_panel(e);
    display_message(e, kSplitChecksMessage);
    for (;;) {
        list_lines(e);
        std::int16_t current = 0;
        for (;;) {
            KeyEntryState& k = e.state.keys;
            std::int16_t n = static_cast<std::int16_t>(current + 1);
            // selected_line counts from 0 and check lines from 1. A touch takes precedence over
            // the next line in order.
            if (k.selected_line >= 0) n = static_cast<std::int16_t>(k.selected_line + 1);
            // Cleared once used, or the walk would return to the same row each time.
            k.selected_line = -1;
            if (n > c.line_count) break;
            e.state.tables.read(Role::kCheckLines, n, c.working_line);
            current = n;
            // current has already moved to this line, so continuing goes to the one after it;
            // touching a modifier therefore leads on to the next item line.
            if (split_modifier_line(c.working_line)) {
                refresh_list_row(e, 0);
                continue;
            }
            show_line_prompt(e, c.working_line);
            display_message(e, kSplitChecksMessage);
            mark_options(e, c.working_line);
            pop_display_window(e);
            select_list_row(e, n);
            e.state.display.pending_list_row = n;
            switch (read_line_keys(e, n)) {
                case After::kPrevious:
                    current = static_cast<std::int16_t>(previous_line(e, n) - 1);
                    break;
                case After::kFinish:
                case After::kStop:
                    finish(e);
                    return;
                default:
                    break;
            }
        }
    }
}

void show_split_check_groups_run(Engine& e) {
    using namespace split_screen;
    CheckState& c = e.state.check;
    if (c.line_count < 1) return;
    hide_preset_panel(e);
    display_message(e, kSplitChecksMessage);
    e.state.loop.check_edit = 1;
    clear_list_view(e);
    select_soft_keys(e, kSplitKeys);
    e.state.display.pending_list_row = -1;
    e.state.keys.selected_line = -1;
    // One pass per split check gives the grouping, and lines keep their check order within a
    // group. split_of yields a single digit, so no line is listed twice.
    for (int d = 1; d <= 9; ++d) {
        for (std::int16_t n = 1; n <= c.line_count; ++n) {
            resend_modifier_lines(e, n);
            e.state.tables.read(Role::kCheckLines, n, c.working_line);
            if (c.working_line[kGroupedMark] == '1' && split_of(c.working_line) == d) add_split_line_row(e);
        }
    }
    for (;;) {
        if (read_key(e) != kNoKey) break;
        if (stop_requested(e)) break;
    }
    finish(e);
}

}  // namespace pos::engine
