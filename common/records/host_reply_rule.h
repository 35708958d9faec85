// What the host requests expect back. The bridge's host transaction carries no reply limit of its
// own, so the window side picks it from the request by this rule, and the engine's fake hosts
// answer by the same rule.
#pragma once

#include <cstdint>

#include "platform/byte_order.h"

namespace pos::shell {

inline constexpr std::uint16_t kUnansweredOrderFileFunction = 25;
inline constexpr std::uint16_t kCommandFunction = 12;
inline constexpr std::uint16_t kServerServiceCommand = 98;

enum class HostReply {
    kAwaited,     // the reply is the answer; none is a failure
    kNone,        // sent, done: the file server answers nobody (an order file, function 25)
    kShortIfAny,  // the server's own services (command 98 of function 12): the file server
                  // answers a terminal with two zero bytes, which are taken off the link so that
                  // the next request does not read them; none in time is no failure
};

inline HostReply host_reply(std::uint16_t function, const void* data, std::uint16_t length) {
    if (function == kUnansweredOrderFileFunction) return HostReply::kNone;
    if (function == kCommandFunction && length >= 2 && data &&
        platform::get_u16(static_cast<const std::uint8_t*>(data)) == kServerServiceCommand)
        return HostReply::kShortIfAny;
    return HostReply::kAwaited;
}

// True when a request counts as done only once its reply came: the engine never waits on the
// others.
inline bool awaits_reply(std::uint16_t function, const void* data, std::uint16_t length) {
    return host_reply(function, data, length) == HostReply::kAwaited;
}

}  // namespace pos::shell
