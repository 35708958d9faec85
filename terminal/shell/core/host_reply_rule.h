// Which host requests go out without awaiting a reply. The bridge's host transaction carries no
// reply limit of its own, so the window side picks it from the request by this rule, and the
// engine's fake hosts answer by the same rule: these requests are sent with a limit of 0 and
// count as done once sent.
#pragma once

#include <cstdint>

#include "platform/byte_order.h"

namespace pos::shell {

inline constexpr std::uint16_t kUnansweredOrderFileFunction = 25;
inline constexpr std::uint16_t kCommandFunction = 12;
inline constexpr std::uint16_t kServerServiceCommand = 98;

// Sending an order file (function 25) and the server's own services (command 98 of function
// 12): the file server answers neither to every sender.
inline bool awaits_reply(std::uint16_t function, const void* data, std::uint16_t length) {
    if (function == kUnansweredOrderFileFunction) return false;
    if (function == kCommandFunction && length >= 2 && data &&
        platform::get_u16(static_cast<const std::uint8_t*>(data)) == kServerServiceCommand)
        return false;
    return true;
}

}  // namespace pos::shell
