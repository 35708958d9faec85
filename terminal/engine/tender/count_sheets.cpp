/*
 * Runs a cash counting dialog on the order panel and turns the counted rows into check lines.
 * enter_count_sheet prepares the panel and drawer, then a CountSheet loads the row texts, reads
 * one count per row, shows the running total and asks for confirmation. Nothing is written to the
 * check until that is given. The lines pass through the shared item entry, which the caller saves
 * before the sheet and restores after it. The show_ and move_ functions build the panel's
 * messages.
 */
#include "terminal/engine/tender/count_sheets.h"

#include <cstdio>
#include <cstring>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {

namespace {

using er = ItemEntryRecord;

constexpr std::int16_t kManagerOperation = 235;
constexpr std::int16_t kManagerLevel = 9;
constexpr std::int16_t kOpenDrawer = 1;
constexpr int kText = 20;
constexpr int kCountField = 8;
constexpr int kCountDigits = 5;
constexpr std::uint8_t kClear = 20;
// A panel message's first two bytes: the marker (or the mark's show and hide) and its row.
constexpr char kPanelMarker = 1;
constexpr std::uint8_t kShowMark = 1;
constexpr std::uint8_t kHideMark = 2;
constexpr int kPanelTexts = 2;

// What differs between the two sheets. first is the header's message number and the 12 rows take
// the numbers after it, so cash in uses 828 to 840 and cash out 841 to 853; a new message must not
// fall inside these runs.
struct Sheet {
    const char* family;    // "971" cash in, "973" cash out
    std::int16_t first;    // the header's message; the rows follow
    std::int16_t accept;   // "OK To Accept Cash In" / "OK To Accept CashOut"
};
constexpr Sheet kCashIn{"971", 828, 269};
constexpr Sheet kCashOut{"973", 841, 270};

// Writes exactly 8 characters and no terminator, so it can fill a field inside a larger record:
// 12.5 becomes three spaces and "12.50".
void amount_text(double v, char* text8) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%8.2f", v);
    std::memcpy(text8, buffer, 8);
}

// The 2 digits before ')' of a row text; "00" when there is none.
void row_digits(const char* text, char* two) {
    two[0] = two[1] = '0';
    const char* close = static_cast<const char*>(std::memchr(text, ')', kText));
    // The length test keeps the copy from starting before the text when ')' is its first or second
    // character.
    if (close != nullptr && close - text >= 2) std::memcpy(two, close - 2, 2);
}

// One run of one sheet. The arrays are indexed by row from 1, so that row numbers serve the panel,
// the messages and the arrays alike; index 0 holds the header in texts_ and is not a counted row.
class CountSheet {
  public:
    CountSheet(Engine& e, const Sheet& s) : e_(e), s_(s) {}

    void run() {
        for (int r = 0; r <= kCountRows; ++r)
            get_message_text(e_, static_cast<std::int16_t>(s_.first + r), kText, texts_[r]);
        // Rows 1-11 count the notes and coins of their leading amount; the last one is entered
        // in cents.
        for (int r = 1; r <= kCountRows; ++r) {
            // The last row keeps 0.01, so an entry of 250 there is worth 2.50. The others take
            // their multiplier from the first 8 characters of their text, which means that
            // changing a message text changes the arithmetic.
            multiplier_[r] = 0.01;
            if (r < kCountRows) parse_real_field(e_, texts_[r], kCountField, multiplier_[r]);
        }
        request(e_, shell::REQ_ORDER_PANEL_OPEN);
        show_count_sheet_header(e_, texts_);
        if (!count_rows()) {
            request(e_, shell::REQ_ORDER_PANEL_CLOSE);
            return;
        }
        // The question is asked while the panel still shows the counts. The panel is closed on
        // either answer, before lines are written.
        const bool ok = ask_ok_cancel(e_, s_.accept) == kAnswerOk;
        request(e_, shell::REQ_ORDER_PANEL_CLOSE);
        if (ok) write_lines();
    }

  private:
    void clear_rows() {
        std::memset(counts_, ' ', sizeof counts_);
        for (double& v : value_) v = 0;
    }

    // false when CLEAR on the first row ended the sheet.
    bool count_rows() {
        clear_rows();
        for (int row = 1; row <= kCountRows; ++row) {
            show_prompt(e_, 0, 'x', kCountField);
            move_count_row_cursor(e_, static_cast<std::int16_t>(row));
            char field[kCountField];
            std::uint8_t key = 0;
            std::int16_t length = 0;
            std::int16_t outcome = 0;
            input_field(e_, key, kCountField, 0, kFieldDigitsOrWeight, field, length, outcome);
            // CLEAR can arrive as its own outcome or as the key that ended the field; both count.
            const bool cleared = outcome == kFieldCleared || (outcome == kFieldEnded && key == kClear);
            if (cleared) {
                if (row == 1) return false;
                blank_panel_rows();
                clear_rows();
                // CLEAR on a later row restarts the whole sheet, not just that row: the loop's
                // increment turns 0 into row 1.
                row = 0;
                continue;
            }
            // The count right-justified in its field.
            char* count = counts_[row];
            std::memset(count, ' ', kCountField);
            int n = length > 0 ? length : 0;
            // Typing 25 gives n = 2 and fills the last two of the 8 characters. The length must
            // not exceed kCountField, or the copy would start before the field.
            std::memcpy(count + kCountField - n, field, static_cast<std::size_t>(n));
            double c = 0;
            parse_real_field(e_, count, kCountField, c);
            // Three of a 20.00 note give 60.00.
            value_[row] = c * multiplier_[row];
            char text[8];
            char sum[8];
            amount_text(value_[row], text);
            // Rows not reached yet are still 0 from clear_rows, so the sum over the 12 rows is the
            // running total.
            amount_text(total(), sum);
            // The values last: the panel takes the total from them.
            show_count_row_item(e_, static_cast<std::int16_t>(row), text);
            show_count_row_item(e_, kCountTotalSelector, sum);
            show_count_row_value(e_, static_cast<std::int16_t>(row), count, text, sum);
        }
        return true;
    }

    double total() const {
        double t = 0;
        for (int r = 1; r <= kCountRows; ++r) t += value_[r];
        return t;
    }

    // Clears the panel to match clear_rows: both the item and the value message are sent for a
    // row, then the total's item.
    void blank_panel_rows() {
        char blank[kCountField];
        std::memset(blank, ' ', sizeof blank);
        for (int r = 1; r <= kCountRows; ++r) {
            show_count_row_item(e_, static_cast<std::int16_t>(r), blank);
            show_count_row_value(e_, static_cast<std::int16_t>(r), blank, blank, blank);
        }
        show_count_row_item(e_, kCountTotalSelector, blank);
    }

    // Builds one item entry per counted row and hands it to the check line writer, stopping at the
    // first that is not written; lines added before that stay.
    void write_lines() {
        for (int row = 1; row <= kCountRows; ++row) {
            // An uncounted row holds exactly 0, so the direct comparison is enough to skip it.
            if (value_[row] == 0) continue;
            char* entry = e_.state.item.entry;
            std::memset(entry, ' ', er::kSize);
            entry[er::kSplit] = '1';
            entry[er::kCount] = '1';
            std::memcpy(entry + er::kCode, s_.family, 3);
            // The code is the family and the row's two digits: family "971" and a text with "07)"
            // give "97107".
            row_digits(texts_[row], entry + er::kCode + 3);
            std::memcpy(entry + er::kDescription, texts_[row], 8);
            // Moves the last 5 of the count's 8 characters into the last 5 of the quantity field,
            // so the number stays right-justified.
            std::memcpy(entry + er::kQuantity + kCountField - kCountDigits,
                        counts_[row] + kCountField - kCountDigits, kCountDigits);
            // The amount is negated: a row worth 60.00 is entered as -60.00.
            amount_text(-value_[row], entry + er::kAmountCopy);
            std::int16_t result = 0;
            add_check_line(e_, result);
            if (result != kLineWritten) break;
        }
        // The totals are the new check's from here: the writer weighs the key's own line, which
        // item entry adds next, against them, and until now they were the last check's, paid.
        refresh_check_totals(e_, 0);
    }

    Engine& e_;
    const Sheet& s_;
    char texts_[kCountRows + 1][kText] = {};
    double multiplier_[kCountRows + 1] = {};
    char counts_[kCountRows + 1][kCountField] = {};
    double value_[kCountRows + 1] = {};
};

// A sheet starts only on a check without lines, since its rows become that check's lines.
void enter_count_sheet(Engine& e, const Sheet& s) {
    if (e.state.check.line_count > 0) return;
    TenderState& t = e.state.tender;
    // The sync and close requests go out once, on the first sheet after the flag was clear; later
    // sheets skip them.
    if (!t.count_panel_ready) {
        request(e, shell::REQ_SYNC_515);
        request(e, shell::REQ_ORDER_PANEL_CLOSE);
        t.count_panel_ready = 1;
    }
    // Paired with show_preset_panel at the end; a new early return between the two would leave the
    // preset panel hidden.
    hide_preset_panel(e);
    if (e.state.order.employee_level < kManagerLevel) show_message_box(e, kManagerOperation);
    std::int16_t opened = 0;
    open_cash_drawer(e, kOpenDrawer, opened);
    // The sheet's lines are written through the item entry; the key's own entry, which item entry
    // finishes after the sheet, is kept.
    char key_entry[sizeof e.state.item.entry];
    std::memcpy(key_entry, e.state.item.entry, sizeof key_entry);
    CountSheet(e, s).run();
    std::memcpy(e.state.item.entry, key_entry, sizeof key_entry);
    show_preset_panel(e);
}

}  // namespace

void show_count_sheet_header(Engine& e, const char texts[kCountRows + 1][20]) {
    char block[kCountHeaderBlock];
    std::memset(block, ' ', sizeof block);
    block[0] = kPanelMarker;
    block[1] = kCountRows + 2;
    // A 20-character text starts every 25 bytes after the two lead bytes, so row 12 begins at 302
    // and ends within the 350-byte block. The gaps and the tail stay spaces.
    for (int r = 0; r <= kCountRows; ++r)
        std::memcpy(block + kPanelTexts + r * kCountPanelLine, texts[r], kText);
    request_text(e, shell::REQ_ORDER_PANEL_HEADER, block, sizeof block, 1, kCountRows + 2);
}

// The three texts must be 8 characters wide, as fixed sizes are copied: count at byte 2, value at
// 10, total at 18.
void show_count_row_value(Engine& e, std::int16_t row, const char* count8, const char* value8,
                          const char* total8) {
    char message[kPanelTexts + 3 * kCountField];
    message[0] = kPanelMarker;
    message[1] = static_cast<char>(row);
    std::memcpy(message + kPanelTexts, count8, kCountField);
    std::memcpy(message + kPanelTexts + kCountField, value8, kCountField);
    std::memcpy(message + kPanelTexts + 2 * kCountField, total8, kCountField);
    request_text(e, shell::REQ_ORDER_PANEL_VALUES, message, sizeof message, 1,
                 static_cast<std::uint16_t>(row));
}

// Sends the lead bytes and 8 characters. The selector is a row, 1 to 12, or 13 for the total.
void show_count_row_item(Engine& e, std::int16_t selector, const char* text8) {
    char message[kPanelTexts + kCountField];
    message[0] = kPanelMarker;
    message[1] = static_cast<char>(selector);
    std::memcpy(message + kPanelTexts, text8, kCountField);
    request_text(e, shell::REQ_ORDER_PANEL_ITEM, message, sizeof message, 1,
                 static_cast<std::uint16_t>(selector));
}

// The row to highlight, then the row to release: the one before (12 before row 1).
void move_count_row_cursor(Engine& e, std::int16_t row) {
    const std::int16_t before = row == 1 ? kCountRows : static_cast<std::int16_t>(row - 1);
    const struct {
        std::uint8_t mark;
        std::int16_t row;
    } marks[] = {{kShowMark, row}, {kHideMark, before}};
    // For row 4 this sends mark 1 with row 4, then mark 2 with row 3.
    for (const auto& m : marks) {
        const char message[kPanelTexts] = {static_cast<char>(m.mark), static_cast<char>(m.row)};
        request_text(e, shell::REQ_ORDER_PANEL_FLAGS, message, sizeof message, m.mark,
                     static_cast<std::uint16_t>(m.row));
    }
}

namespace tender {

void enter_cot_sheet(Engine& e) { enter_count_sheet(e, kCashIn); }

// The second argument is ignored; the sheet runs the same for any mode.
void enter_cam_sheet(Engine& e, std::int16_t) { enter_count_sheet(e, kCashOut); }

}  // namespace tender

}  // namespace pos::engine
