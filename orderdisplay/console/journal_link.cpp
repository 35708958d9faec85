#include "orderdisplay/console/journal_link.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "common/frames/message_bodies.h"

namespace pos::od {

namespace t2 = frames::type2;

int JournalLinkSource::RequestLength(std::uint32_t position, std::uint8_t* reply, int max) {
    return Request(kSubfunctionJournalLength, position, reply, max);
}

int JournalLinkSource::RequestRecord(std::uint32_t n, std::uint8_t* reply, int max) {
    return Request(kSubfunctionJournalRecord, n, reply, max);
}

int JournalLinkSource::Request(std::uint8_t subfunction, std::uint32_t value, std::uint8_t* reply, int max) {
    std::uint8_t header[t2::kHeaderSize] = {};
    header[t2::kDest] = 0;
    header[t2::kSource] = static_cast<std::uint8_t>(link_.address() & 0xFF);
    header[t2::kFun] = kFunctionQueueRecord;
    header[t2::kSubfun] = subfunction;
    std::uint8_t data[4];
    platform::put_u32(data, value);
    std::uint8_t reply_header[t2::kHeaderSize] = {};
    int n = link_.FSRequest2(header, data, sizeof data, reply_header, reply, std::max(max, 0));
    if (n <= 0) return n;
    // The link answers a reply without data with the reply's length; a short reply must not pass
    // for a length or a record, so only what followed the header counts. The header's first word
    // is the reply's length once a header came at all.
    return platform::get_u16(reply_header) > t2::kHeaderSize ? n : 0;
}

}  // namespace pos::od
