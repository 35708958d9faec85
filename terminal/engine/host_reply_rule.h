// Which host requests the engine sends without awaiting a reply. The bridge's host transaction
// has no reply limit of its own, so the window side picks it from the request: these requests
// go out with a limit of 0 and count as done once sent, and the engine never waits on them.
#pragma once

#include <cstdint>

#include "platform/byte_order.h"
#include "terminal/engine/server_layouts.h"

namespace pos::engine {

// Sending an order file (function 25) and the server's own services (command 98 of function
// 12): the file server answers neither to every sender.
inline bool awaits_reply(std::uint16_t function, const void* data, std::uint16_t length) {
    if (function == kFunctionSendOrderFile25) return false;
    if (function == kFunctionCommand && length >= 2 && data &&
        platform::get_u16(static_cast<const std::uint8_t*>(data)) == kCommandServerService)
        return false;
    return true;
}

}  // namespace pos::engine
