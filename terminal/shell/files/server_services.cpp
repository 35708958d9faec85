/*
 * Builds the host requests in local buffers and sends each over the link the caller passes,
 * handing back the link's result unchanged for the caller to judge.
 */
#include "terminal/shell/files/server_services.h"

#include "platform/byte_order.h"
#include "common/frames/message_bodies.h"

namespace pos::shell {

int RequestServerService(CTSock& link, std::uint16_t sub) {
    // Two 16-bit values fill the four bytes: the command, then the service's sub-code.
    std::uint8_t request[4];
    platform::put_u16(request, kServerServiceCommand);
    platform::put_u16(request + 2, sub);
    std::uint8_t result[frames::type1_reply::kHeaderSize] = {};
    std::uint8_t reply[kServiceReplyLimit];
    return link.FSRequest1(kCommandFunction, sizeof request, request, result, reply, kServiceReplyLimit);
}

int Type2Request(CTSock& link, std::uint16_t terminal, std::uint8_t function, std::uint8_t subfunction,
                 const void* data, std::uint16_t length, std::uint8_t* reply_header, void* reply_data,
                 int limit) {
    namespace t2 = frames::type2;
    std::uint8_t header[t2::kHeaderSize] = {};
    header[t2::kDest] = 0;
    // The header has one byte for the terminal, so only the low one goes out: 0x0102 is sent as
    // 0x02.
    header[t2::kSource] = static_cast<std::uint8_t>(terminal & 0xFF);
    header[t2::kFun] = function;
    header[t2::kSubfun] = subfunction;
    return link.FSRequest2(header, data, length, reply_header, reply_data, limit);
}

}  // namespace pos::shell
