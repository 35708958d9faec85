/*
 * Routes engine requests to handlers through a table indexed by request code, which the
 * constructor has the handler families fill once. A dispatch looks the code up, then runs its
 * handler between enter_request and leave_request on the service context that the handlers share.
 * The free functions are the handlers' tools for reading and clearing the bridge buffer and for
 * tracing.
 */
#include "terminal/shell/document/request_dispatcher.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "terminal/shell/core/fixed_field.h"

namespace pos::shell {

RequestDispatcher::RequestDispatcher(DispatchContext context) : context_(std::move(context)) {
    add_input_handlers(handlers_);
    add_device_handlers(handlers_);
    add_list_handlers(handlers_);
    add_host_handlers(handlers_);
    add_system_handlers(handlers_);
    add_panel_handlers(handlers_);
    add_dialog_handlers(handlers_);
    add_file_handlers(handlers_);
}

// The range test must come first, as it guards the index: 551 is looked up, 552 is refused unread.
// Slots that no family filled stay null.
bool RequestDispatcher::handles(RequestCode code) const { return code <= kLastRequestCode && handlers_[code]; }

DispatchOutcome RequestDispatcher::dispatch(PostedRequest& request) {
    if (!handles(request.code)) return {};
    context_.service.enter_request(request.seq, request.code);
    DispatchOutcome outcome = handlers_[request.code](context_, request);
    context_.service.leave_request();
    return outcome;
}

// The view points into the buffer, so copy the text before overwriting it.
std::string_view buffer_text(const BridgeText& text) {
    return {reinterpret_cast<const char*>(text.bytes().data()), text.text_length()};
}

int buffer_number(const BridgeText& text, int digits) {
    return field_to_int(reinterpret_cast<const char*>(text.bytes().data()), static_cast<std::int16_t>(digits));
}

std::string buffer_prefix(const BridgeText& text, std::size_t n) {
    std::string_view t = buffer_text(text);
    return std::string(t.substr(0, std::min(n, t.size())));
}

// The caller keeps n within the buffer.
void clear_buffer(BridgeText& text, std::size_t n) { std::memset(text.bytes().data(), 0, n); }

void trace_line(DispatchContext& c, const char* format, ...) {
    if (!c.trace.tracing()) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    c.trace.trace(line);
}

}  // namespace pos::shell
