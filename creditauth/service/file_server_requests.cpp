/*
 * Packs the credit program's requests into fixed-layout byte blocks and sends each over the
 * caller's connection, which returns a byte count or a negative result. Record reads, record
 * writes and status lines flush the socket on failure, so that leftover input is not taken for the
 * reply to the next request. Journal records go out as a separate head and body, with the sender's
 * address put into both.
 */
#include "creditauth/service/file_server_requests.h"

#include <algorithm>
#include <cstring>

#include "creditauth/service/connection.h"

namespace pos::cr {

namespace {

constexpr std::size_t kKeyCompared = 5;

}  // namespace

bool ReadRecord(Connection& link, std::string_view key, Reply& reply) {
    std::uint8_t request[read_request::kSize];
    // Blanks first, so a key shorter than the key field goes out space-padded; a longer one is cut
    // to the field's width.
    std::memset(request, ' ', sizeof request);
    put16(request + read_request::kMode, read_request::kModeByKey);
    std::memcpy(request + read_request::kKey, key.data(), std::min(key.size(), rec::kKeyWidth));
    const int n = link.FSRequest1(kFunReadRecord, read_request::kSize, request, reply.data(),
                                  reply.data() + kReplyRecord, static_cast<int>(kRecordImageSize));
    // The length test comes first, so the key is compared only in a fully received image. A key
    // under five characters always ends in false, whatever the reply.
    if (n == static_cast<int>(kRecordImageSize) && key.size() >= kKeyCompared &&
        std::memcmp(reply.data() + kReplyRecord, key.data(), kKeyCompared) == 0) {
        return true;
    }
    // Also reached when a whole record arrived under another key, not just on a failed request.
    link.FlushSocket();
    return false;
}

int WriteRecord(Connection& link, const std::uint8_t* image) {
    std::uint8_t result[kReplyRecord] = {};
    const int n = link.FSRequest1(kFunWriteRecord, kRecordImageSize, image, result, nullptr, 0);
    if (n < 0) link.FlushSocket();
    return n;
}

StatusBlock MakeStatusBlock(std::string_view text) {
    namespace dr = frames::display_record;
    StatusBlock block{};
    put16(block.data() + dr::kTextLength, status_block::kSize);
    put16(block.data() + dr::kKind, frames::kDisplayMessageLine);
    // The block starts zeroed and the copy stops at kSentTextMax, so the bytes after the text stay
    // NUL.
    const std::size_t n = std::min(text.size(), dr::kSentTextMax);
    std::memcpy(block.data() + dr::kText, text.data(), n);
    return block;
}

int SendStatusBlock(Connection& link, std::string_view text) {
    const StatusBlock block = MakeStatusBlock(text);
    std::uint8_t result[kReplyRecord] = {};
    const int n = link.FSRequest1(kFunStatusDisplay, status_block::kSize, block.data(), result, nullptr, 0);
    if (n < 0) link.FlushSocket();
    return n;
}

JournalHead MakeJournalHead(std::uint16_t own_address) {
    namespace jh = journal_head;
    namespace t2 = frames::type2;
    JournalHead head{};
    head[t2::kDest] = jh::kDestFileServer;
    // Only the low byte of the address fits here: 300 would go out as 44.
    head[t2::kSource] = static_cast<std::uint8_t>(own_address & 0xFF);
    head[t2::kFun] = jh::kFunJournal;
    head[t2::kSubfun] = jh::kSubfunOrderAndCharge;
    head[t2::kMsgLength] = static_cast<std::uint8_t>(kJournalBodySize);
    return head;
}

std::array<std::uint8_t, kJournalBodySize> StampJournalBody(
    const std::array<std::uint8_t, kJournalBodySize>& body, std::uint16_t own_address) {
    // Works on a copy, so the caller's body keeps its own address bytes.
    auto stamped = body;
    // The last two decimal digits, with a leading zero: 7 gives "07" and 112 gives "12".
    const int two_digits = own_address % 100;
    stamped[journal_head::kBodyAddress] = static_cast<std::uint8_t>('0' + two_digits / 10);
    stamped[journal_head::kBodyAddress + 1] = static_cast<std::uint8_t>('0' + two_digits % 10);
    return stamped;
}

int SendJournalRecord(Connection& link, const std::array<std::uint8_t, kJournalBodySize>& body,
                      std::uint16_t own_address) {
    const JournalHead head = MakeJournalHead(own_address);
    const auto stamped = StampJournalBody(body, own_address);
    JournalHead reply_head{};
    std::uint8_t reply[kRecordImageSize];
    return link.FSRequest2(head.data(), stamped.data(), static_cast<std::uint16_t>(stamped.size()),
                           reply_head.data(), reply, sizeof reply);
}

}  // namespace pos::cr
