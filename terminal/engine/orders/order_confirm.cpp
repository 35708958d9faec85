#include "terminal/engine/orders/order_confirm.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/order_fields.h"

namespace pos::engine {

bool read_order_queue_record(Engine& e, std::uint32_t record, char* stored, std::uint8_t file) {
    ServerLink& s = e.state.server;
    std::uint8_t header[type2_header::kSize] = {};
    header[type2_header::kSource] = e.state.terminal.number;
    header[type2_header::kFun] = kFunctionReadQueueRecord;
    header[type2_header::kSubfun] = file;
    std::uint8_t data[4];
    platform::put_u32(data, record);
    std::memset(s.reply, oq::kEmptyFill, oq::kRecordBytes);
    std::uint16_t r = e.bridge.bios_host_request8(header, data, sizeof data, s.reply_header, s.reply);
    if (!host_succeeded(r)) return false;
    // A record the server could not read comes back as the queue's fill.
    if (s.reply[0] == oq::kEmptyFill) return false;
    std::memcpy(stored, s.reply, oq::kRecordBytes);
    return true;
}

PostedCheck check_posted(Engine& e, const SendAttempt& a) {
    if (a.record == 0) return PostedCheck::kUnknown;
    auto its_header = [&a](const char* r) {
        return r[oq::kKind] == oq::kKindHeader &&
               std::memcmp(r + oq::kOrderNumber.at, a.order_number, oq::kOrderNumber.len) == 0;
    };
    char stored[oq::kRecordBytes];
    if (!read_order_queue_record(e, a.record, stored)) return PostedCheck::kUnknown;
    // Another record than the order's own header cannot tell anything about this send, unless a
    // closing moved the day's queue on with the header where it was.
    if (!its_header(stored) &&
        (!read_order_queue_record(e, a.record, stored, kPreviousDayQueueFile) || !its_header(stored))) {
        return PostedCheck::kUnknown;
    }
    const bool same = std::memcmp(stored + order_header::kSendNumber, a.send_number, 2) == 0 &&
                      std::memcmp(stored + oq::kHdrLinesSent.at, a.counts, 3) == 0 &&
                      std::memcmp(stored + oq::kHdrLinesNew.at, a.counts + 6, 3) == 0;
    return same ? PostedCheck::kPosted : PostedCheck::kNotPosted;
}

}  // namespace pos::engine
