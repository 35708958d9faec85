/*
 * Builds the requests that fill, mark and move about in the window side's lists. Lines for the
 * order list pass through add_list_line, which appends or replaces depending on the pending row
 * kept in the display state. The text-feed list gets its lines directly, without mark or pending
 * row, and keeps its result in a field of its own.
 */
#include "terminal/engine/core/order_list.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/messages.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

constexpr int kMarkColumn = 70;  // character 71
constexpr int kNumberWidth = 6;

std::uint16_t row_request(Engine& e, shell::RequestCode code, std::int16_t row) {
    char digits[3];
    shell::short_to_field(row, digits, 3);
    return request_text(e, code, digits, sizeof digits);
}

// `text` must hold as many characters as this returns, since the callers read that many: 0 gives
// 80, 6 gives 6, 200 gives 140.
int line_length(std::int16_t n) {
    if (n <= 0) return kListLine;
    return n > kListWorkLine ? kListWorkLine : n;
}

}  // namespace

std::uint16_t add_list_line(Engine& e, const char* text, std::int16_t n) {
    DisplayState& d = e.state.display;
    if (e.state.order.tender_mode <= 0 && e.state.loop.seat_ordering > 0) d.pending_list_row = 0;
    bool replace = d.pending_list_row > 0;
    int length = line_length(n);
    std::memset(d.list_work, 0, sizeof d.list_work);
    std::memcpy(d.list_work, text, static_cast<std::size_t>(length));
    // The replace request carries no row number, so the current row has to be set first.
    if (replace) set_list_current_row(e, d.pending_list_row);
    if (e.state.loop.list_mark == '^') {
        // The mark fixes the length at 80: a 6-character text goes out with zero bytes between it
        // and the mark, and a longer line is cut.
        d.list_work[kMarkColumn] = '^';
        length = kListLine;
    }
    d.list_result = request_text(e, replace ? shell::REQ_LIST_REPLACE_LINE : shell::REQ_LIST_ADD_LINE, d.list_work,
                                 static_cast<std::size_t>(length));
    return d.list_result;
}

std::uint16_t add_list_number(Engine& e, std::int16_t value) {
    char number[kNumberWidth];
    shell::int_to_field(value, number, kNumberWidth);
    return add_list_line(e, number, kNumberWidth);
}

std::uint16_t clear_list_view(Engine& e) {
    DisplayState& d = e.state.display;
    d.list_result = request(e, shell::REQ_LIST_CLEAR);
    // Both refer to rows of the old list; a pending row left standing would make the next add a
    // replace.
    d.pending_list_row = 0;
    e.state.keys.selected_line = -1;
    return d.list_result;
}

std::uint16_t set_list_current_row(Engine& e, std::int16_t row) { return row_request(e, shell::REQ_SELECT_LINE, row); }

std::uint16_t select_list_row(Engine& e, std::int16_t row) {
    return row_request(e, shell::REQ_LIST_HIGHLIGHT_LINE, row);
}

std::uint16_t refresh_list_row(Engine& e, std::int16_t row) {
    return row_request(e, shell::REQ_LIST_DESELECT_LINES, row);
}

std::uint16_t delete_list_row(Engine& e, std::int16_t row) { return row_request(e, shell::REQ_LIST_TRUNCATE, row); }

std::uint16_t set_list_value(Engine& e, std::int16_t value) {
    std::uint8_t word[2];
    // Goes out as a binary word, unlike the rows: value 1 is sent as 0, value 0 as -1.
    platform::put_i16(word, static_cast<std::int16_t>(value - 1));
    return request_text(e, shell::REQ_LIST_SET_MARK, word, sizeof word);
}

std::uint16_t print_list_text(Engine& e, const char* text, std::int16_t n) {
    int length = line_length(n);
    e.state.display.list_text_result = request_text(e, shell::REQ_LIST_ADD_LINE_QUIET, text, static_cast<std::size_t>(length));
    return e.state.display.list_text_result;
}

std::uint16_t print_list_message(Engine& e, std::int16_t number) {
    char text[kMessageRecordLength];
    get_message_text(e, number, kMessageRecordLength, text);
    e.state.display.list_text_result = request_text(e, shell::REQ_LIST_ADD_LINE_QUIET, text, sizeof text);
    return e.state.display.list_text_result;
}

}  // namespace pos::engine
