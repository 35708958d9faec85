// PmBios::DispatchRequest's work: the handler of every request code, run on the window thread.
// The handlers are grouped by family in the dispatch_*.cpp files; codes without a handler answer
// 0 and do nothing.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "terminal/shell/bridge/bridge_state.h"
#include "terminal/shell/bridge/request_handler.h"
#include "terminal/shell/document/key_view_state.h"
#include "terminal/shell/document/pelmora_doc.h"
#include "terminal/shell/services/unavailable_window_side.h"
#include "terminal/shell/services/window_side.h"
#include "terminal/shell/settings/system_time.h"
#include "common/frames/trace_sink.h"

namespace pos::shell {

struct DispatchContext {
    CPelmoraDoc& doc;
    WindowSide& window;
    KeyViewState& key_view;
    BridgeState& state;
    ClockSetter& clock;
    ServiceContext& service;
    frames::TraceSink& trace;
    std::function<void()> abort_engine;  // request 99
};

using RequestFunction = DispatchOutcome (*)(DispatchContext&, PostedRequest&);
inline constexpr RequestCode kLastRequestCode = 551;
using HandlerTable = std::array<RequestFunction, kLastRequestCode + 1>;

class RequestDispatcher : public RequestHandler {
  public:
    explicit RequestDispatcher(DispatchContext context);
    DispatchOutcome dispatch(PostedRequest& request) override;
    // Whether the code has a handler of its own.
    bool handles(RequestCode code) const;

  private:
    DispatchContext context_;
    HandlerTable handlers_{};
};

// The families' handlers.
void add_input_handlers(HandlerTable& table);
void add_device_handlers(HandlerTable& table);
void add_list_handlers(HandlerTable& table);
void add_host_handlers(HandlerTable& table);
void add_system_handlers(HandlerTable& table);
void add_panel_handlers(HandlerTable& table);
void add_dialog_handlers(HandlerTable& table);
void add_file_handlers(HandlerTable& table);

// Helpers of the handlers.
// The buffer's text up to its first 0 byte.
std::string_view buffer_text(const BridgeText& text);
// The first `digits` characters of the buffer read as a decimal number.
int buffer_number(const BridgeText& text, int digits);
// The first n characters of the buffer (fewer when it ends first), as a fixed-width prompt.
std::string buffer_prefix(const BridgeText& text, std::size_t n);
// Clears the first n bytes of the buffer.
void clear_buffer(BridgeText& text, std::size_t n);
void trace_line(DispatchContext& c, const char* format, ...);

}  // namespace pos::shell
