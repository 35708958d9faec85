// The order line list. Line numbers come as 3 digits at the start of the buffer, 1-based.
#include "platform/byte_order.h"
#include "terminal/shell/bridge/request_table.h"
#include "terminal/shell/document/request_dispatcher.h"

namespace pos::shell {

namespace {

constexpr int kLineDigits = 3;
// These three are target numbers for ShowText, the same method that top_field_text calls with a
// target counted from 1.
constexpr int kListAppendAndScroll = 9;
constexpr int kListReplaceSelected = 10;
constexpr int kListAppendQuiet = 11;
constexpr std::size_t kListLineMax = 75;

// Gives the number as the engine sent it. The handlers differ in what they do next: select_line
// and highlight_line subtract 1 for a 0-based index, the others pass the number on unchanged.
int line_number(const PostedRequest& r) { return buffer_number(r.text, kLineDigits); }

DispatchOutcome add_line_quiet(DispatchContext& c, PostedRequest& r) {
    c.doc.ShowText(kListAppendQuiet, buffer_text(r.text));
    return {};
}

DispatchOutcome add_line(DispatchContext& c, PostedRequest& r) {
    c.doc.ShowText(kListAppendAndScroll, buffer_text(r.text));
    return {};
}

DispatchOutcome replace_line(DispatchContext& c, PostedRequest& r) {
    c.doc.ShowText(kListReplaceSelected, buffer_text(r.text));
    return {};
}

DispatchOutcome redraw(DispatchContext& c, PostedRequest&) {
    c.window.list_redraw();
    return {};
}

// The selection is handed over once: the next request finds none.
DispatchOutcome get_selected_line(DispatchContext& c, PostedRequest& r) {
    // The request also carries the engine's idle count, kept in the shared state that the
    // order-queue operations receive.
    c.state.idle_poll_count = r.count;
    const int selected = c.doc.selected_line();
    c.doc.set_selected_line(-1);
    r.result = selected < 0 ? kNoSelectionAnswer : static_cast<std::uint16_t>(selected);
    return {};
}

DispatchOutcome select_line(DispatchContext& c, PostedRequest& r) {
    // The digits "005" select index 4. The selection is stored in the document, where
    // get_selected_line picks it up and clears it.
    c.doc.set_selected_line(line_number(r) - 1);
    return {};
}

DispatchOutcome deselect_line(DispatchContext& c, PostedRequest& r) {
    const int n = line_number(r);
    // A negative number is dropped here; 0 and above go to the window without the shift to a
    // 0-based index.
    if (n >= 0) c.window.list_deselect_line(n);
    return {};
}

DispatchOutcome focus(DispatchContext& c, PostedRequest&) {
    c.window.list_focus();
    return {};
}

DispatchOutcome set_mark(DispatchContext& c, PostedRequest& r) {
    // The mark is a 16-bit binary number in the first two bytes, not digits like the line numbers
    // of the other requests.
    c.window.list_set_mark(platform::get_u16(r.text.bytes().data()));
    return {};
}

DispatchOutcome highlight_line(DispatchContext& c, PostedRequest& r) {
    c.window.list_highlight_line(line_number(r) - 1);
    return {};
}

DispatchOutcome deselect_lines(DispatchContext& c, PostedRequest& r) {
    c.window.list_deselect_lines(line_number(r));
    return {};
}

// The buffer brings the line number in and takes the line's text out, so the number must be read
// before put overwrites it. Text beyond kListLineMax is cut: a line of 80 characters comes back as
// its first 75.
DispatchOutcome read_line(DispatchContext& c, PostedRequest& r) {
    std::string line = c.window.list_read_line(line_number(r));
    if (line.size() > kListLineMax) line.resize(kListLineMax);
    r.text.put(line.data(), line.size());
    return {};
}

DispatchOutcome clear(DispatchContext& c, PostedRequest&) {
    c.window.list_clear();
    return {};
}

// The number goes to the window as sent, with no check and no shift; what it means for the last
// line kept is settled there.
DispatchOutcome truncate(DispatchContext& c, PostedRequest& r) {
    c.window.list_truncate(line_number(r));
    return {};
}

}  // namespace

void add_list_handlers(HandlerTable& t) {
    t[REQ_LIST_ADD_LINE_QUIET] = add_line_quiet;
    t[REQ_LIST_ADD_LINE] = add_line;
    t[REQ_LIST_REPLACE_LINE] = replace_line;
    t[REQ_LIST_REDRAW] = redraw;
    t[REQ_GET_SELECTED_LINE] = get_selected_line;
    t[REQ_SELECT_LINE] = select_line;
    t[REQ_LIST_DESELECT_LINE] = deselect_line;
    t[REQ_LIST_FOCUS] = focus;
    t[REQ_LIST_SET_MARK] = set_mark;
    t[REQ_LIST_HIGHLIGHT_LINE] = highlight_line;
    t[REQ_LIST_DESELECT_LINES] = deselect_lines;
    t[REQ_LIST_READ_LINE] = read_line;
    t[REQ_LIST_CLEAR] = clear;
    t[REQ_LIST_TRUNCATE] = truncate;
}

}  // namespace pos::shell
