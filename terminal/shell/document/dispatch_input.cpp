// Input, top view, terminal identity, acknowledgements and the engine's own pauses and abort.
#include <cctype>

#include "terminal/shell/document/request_dispatcher.h"
#include "common/hostlink/host_name.h"

namespace pos::shell {

namespace {

constexpr int kPause200Ms = 200;
constexpr int kPause10Ms = 10;

DispatchOutcome get_input_byte(DispatchContext& c, PostedRequest& r) {
    r.result = c.doc.GetKey();
    // Bridge text is handed over only together with a real key; on kQueueEmpty the request's
    // buffer is left alone.
    if (r.result != kQueueEmpty) c.doc.HandOverBridgeText(r.text);
    return {};
}

// Only the low byte of the count is the character, so 0x0141 puts 0x41 in the field, and a low
// byte of 0 changes nothing. The field number is the distance from the first code plus 1, which
// gives 1 for REQ_TOP_FIELD_CHAR_1.
DispatchOutcome top_field_char(DispatchContext& c, PostedRequest& r) {
    const auto ch = static_cast<std::uint8_t>(r.count & 0xFF);
    if (ch != 0) c.doc.SetTopFieldChar(r.code - REQ_TOP_FIELD_CHAR_1 + 1, ch);
    return {};
}

DispatchOutcome top_field_text(DispatchContext& c, PostedRequest& r) {
    c.doc.ShowText(r.code - REQ_TOP_FIELD_TEXT_1 + 1, buffer_text(r.text));
    return {};
}

DispatchOutcome focus_button_view(DispatchContext& c, PostedRequest&) {
    c.window.focus_key_view();
    return {};
}

DispatchOutcome terminal_number(DispatchContext& c, PostedRequest& r) {
    r.result = c.doc.GetTerminalNumberByte();
    return {};
}

// 0 when this computer is the server; otherwise the sign of the names' comparison.
DispatchOutcome is_server_computer(DispatchContext& c, PostedRequest& r) {
    const std::string& a = c.doc.computer_name();
    const std::string& b = c.doc.server_name();
    // Equality is decided by same_computer_name alone; the comparison below only picks the sign
    // for names already found different.
    if (same_computer_name(a, b)) {
        r.result = 0;
        return {};
    }
    std::size_t i = 0;
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values other than EOF.
    auto lower = [](char ch) { return std::tolower(static_cast<unsigned char>(ch)); };
    while (i < a.size() && i < b.size() && lower(a[i]) == lower(b[i])) ++i;
    // A name that has ended counts as 0, so the shorter one sorts first: "pos1" against "pos12"
    // compares 0 with '2' and answers 0xFFFF.
    const int ca = i < a.size() ? lower(a[i]) : 0;
    const int cb = i < b.size() ? lower(b[i]) : 0;
    // Equal letters at this point still answer 1, so names that same_computer_name told apart
    // don't come out as 0.
    r.result = ca < cb ? 0xFFFF : 1;
    return {};
}

// Completing the request is the whole answer; the result is not written.
DispatchOutcome acknowledge(DispatchContext&, PostedRequest&) { return {}; }

DispatchOutcome acknowledge_with_one(DispatchContext&, PostedRequest& r) {
    r.result = 1;
    return {};
}

// The engine's pauses: the request completes after the time, without the window thread sleeping.
DispatchOutcome pause_200(DispatchContext&, PostedRequest&) { return {kPause200Ms}; }
DispatchOutcome pause_10(DispatchContext&, PostedRequest&) { return {kPause10Ms}; }

DispatchOutcome abort_engine(DispatchContext& c, PostedRequest&) {
    // A context without an abort callback turns the request into a plain acknowledgement.
    if (c.abort_engine) c.abort_engine();
    return {};
}

}  // namespace

void add_input_handlers(HandlerTable& t) {
    t[REQ_GET_INPUT_BYTE] = get_input_byte;
    // Both loops, and the subtraction in the two handlers, rely on the four codes of each group
    // being consecutive.
    for (RequestCode code = REQ_TOP_FIELD_CHAR_1; code <= REQ_TOP_FIELD_CHAR_4; ++code) t[code] = top_field_char;
    for (RequestCode code = REQ_TOP_FIELD_TEXT_1; code <= REQ_TOP_FIELD_TEXT_4; ++code) t[code] = top_field_text;
    t[REQ_FOCUS_BUTTON_VIEW] = focus_button_view;
    t[REQ_GET_TERMINAL_NUMBER] = terminal_number;
    t[REQ_IS_SERVER_COMPUTER] = is_server_computer;
    t[REQ_SYNC_73] = acknowledge;
    t[REQ_SYNC_84] = acknowledge;
    t[REQ_SYNC_85] = acknowledge;
    t[REQ_RESERVED_402] = acknowledge;
    t[REQ_SYNC_515] = acknowledge_with_one;
    t[REQ_SLEEP_200] = pause_200;
    t[REQ_SLEEP_10] = pause_10;
    t[REQ_ABORT] = abort_engine;
}

}  // namespace pos::shell
