// One engine request on its way to the window side and back. Each request carries its own copy
// of the text buffer and of the host transaction's data and reply, so that a window-side handler
// that finishes after the engine stopped waiting writes only into the request it was given; the
// engine takes the copies back only from a completion that came in time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "terminal/shell/core/bridge_text.h"
#include "terminal/shell/core/engine_bridge.h"
#include "terminal/shell/core/request_codes.h"

namespace pos::shell {

// Words the engine side keeps from its requests for the handlers (the counts and values of the
// last requests of some codes), as they stood when this request was made.
struct EngineSideWords {
    std::uint16_t last_count = 0;
    std::uint16_t serial_device_index = 0;  // count of requests 8, 9 and 10
    std::uint16_t display_index = 0;        // count of request 55
    std::uint16_t value_416 = 0;
    std::uint16_t value_426 = 0;
    std::uint16_t keypad_mode_count = 0;    // request 74
    std::uint16_t keypad_mode_value = 0;
    std::uint16_t idle_polls = 0;           // count of request 32: the polls without a key
};

// A host transaction (codes 100, 101, 200 and 201).
struct HostTransaction {
    std::uint16_t function = 0;
    std::array<std::uint8_t, kType2HeaderSize> caller_header{};
    std::vector<std::uint8_t> data;
    // The engine's reply head and the part of its reply area that a reply can reach, copied in
    // when the request is made and back when it completes in time.
    std::array<std::uint8_t, kType2HeaderSize> reply_header{};
    std::vector<std::uint8_t> reply_data;
    int call_result = 0;
    bool ok = false;  // the link call answered 0 or more
};

enum class RequestState {
    kPending,    // posted, not yet taken by the window side
    kRunning,    // a handler is carrying it out
    kDone,       // completed while the engine waited
    kAbandoned,  // the engine stopped waiting; a later completion is dropped
};

struct PostedRequest {
    std::uint64_t seq = 0;
    RequestCode code = 0;
    std::uint16_t count = 0;
    std::uint16_t value = 0;
    std::uint16_t result = 0;
    std::uint16_t extra = 0;
    EngineSideWords words;
    BridgeText text;
    HostTransaction host;
    RequestState state = RequestState::kPending;  // guarded by the bridge's lock
};

}  // namespace pos::shell
