// Which engine requests reach the window side, and how long the engine waits for each.
#pragma once

#include <cstdint>
#include <optional>

#include "terminal/shell/core/request_codes.h"

namespace pos::shell {

inline constexpr std::int64_t kDefaultWaitMs = 10000;
inline constexpr std::int64_t kPrintWaitMs = 3000;
inline constexpr std::int64_t kCalendarWaitMs = 10;
inline constexpr std::int64_t kDrawerStatusWaitMs = 100000;
inline constexpr std::int64_t kProgressWaitMs = 30000;
inline constexpr std::int64_t kHostWaitMs = 10000;

struct RequestRule {
    bool posted = false;
    // No value: the request waits for the operator, that is, until it is done.
    std::optional<std::int64_t> wait_ms;
};

// The rule of a request with its value (request 10 waits its value in milliseconds).
RequestRule request_rule(RequestCode code, std::uint16_t value);

// Requests that take something off the input queue or the list selection: one whose wait has
// run out before the window side reaches it is skipped, so nothing is taken for nobody.
bool takes_window_input(RequestCode code);

inline constexpr std::uint16_t kQueueEmptyAnswer = 0xFF;
inline constexpr std::uint16_t kNoSelectionAnswer = 0xFFFF;

// What such a request answers when its wait ran out: that nothing was there (the empty queue, no
// selected line). The window thread is busy for seconds at a time (the order queue task, a
// reconnection), and a 0 would read as the key byte 0 and as a touch on the list's first line.
std::uint16_t nothing_taken_answer(RequestCode code);

}  // namespace pos::shell
