/*
 * Reads and writes one keyed record at a time, with retries, through the shared image in
 * ServerLink::record. A read replaces that image on each attempt, even a failed one, so unsaved
 * changes in it are lost. A write sends whatever the image holds, so the record has to be read or
 * filled in first.
 */
#include "terminal/engine/server/server_records.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"

namespace pos::engine {

namespace {

constexpr std::uint8_t kEmpty = ':';
constexpr std::size_t kMarkedReply = 100;
constexpr std::uint16_t kShortestReply = 256;
constexpr std::uint16_t kLongestReply = 300;
constexpr std::uint16_t kNotFoundStatus = 1;
constexpr std::uint16_t kNotFoundLength = 6;

}  // namespace

void read_server_record(Engine& e, const char* key, std::uint16_t mode, std::int16_t& out) {
    ServerLink& s = e.state.server;
    platform::put_u16(s.request + record_request::kMode, mode == 11 ? 1 : mode);
    out = 0;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        std::memcpy(s.request + record_request::kKey, key, server_record::kKeySize);
        out = 0;
        // An answer that brings nothing leaves these marks, which no record starts with.
        std::memset(s.result, kEmpty, sizeof s.result);
        // The mark ':' is 58, so an untouched length field reads 58 * 257 = 14906, far above
        // kLongestReply. An untouched reply leaves ':' in record[0], which ends the loop below.
        std::memset(s.reply, kEmpty, kMarkedReply);
        std::uint16_t r = e.bridge.bios_host_request(kFunctionReadRecord, s.request, record_request::kSize, s.result,
                                                     s.reply);
        std::memcpy(s.record, s.reply, server_record::kSize);
        std::uint16_t record_number = platform::get_u16(s.record + server_record::kRecordNumber);
        std::uint16_t status = platform::get_u16(s.result + result_block::kStatus);
        std::uint16_t length = platform::get_u16(s.result + result_block::kLength);
        // The status is not part of this test: a record that another terminal holds comes with
        // status 3 and is still taken.
        bool good = host_succeeded(r) && record_number != 0 && length >= kShortestReply && length <= kLongestReply &&
                    s.record[0] != kEmpty;
        if (good) {
            if (std::memcmp(s.record + server_record::kKey, key, server_record::kKeySize) == 0) return;
            // If this was the last attempt, the read ends as a failure; otherwise the next attempt
            // sets the flag back to 0.
            out = 1;
            continue;
        }
        out = 1;
        if (s.record[0] == kEmpty || (status == kNotFoundStatus && length == kNotFoundLength)) return;
    }
}

void write_server_record(Engine& e, std::int16_t& out) {
    ServerLink& s = e.state.server;
    out = 1;
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        s.last_write_result = e.bridge.bios_host_request(kFunctionWriteRecord, s.record, server_record::kSize,
                                                         s.result, s.reply);
        if (host_succeeded(s.last_write_result)) {
            out = 0;
            return;
        }
    }
}

}  // namespace pos::engine
