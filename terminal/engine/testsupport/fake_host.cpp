/*
 * Stands in for the file server in three degrees. The base class refuses every kind of request but
 * request1, which its subclasses must supply. ScriptHost counts each request1, request8 and
 * receive8 and passes it to the test's function, if one is set. RecordServer keeps records in
 * memory under blank-padded keys, where a record stored with put or written through request1 is
 * what a later read of the same key returns.
 */
#include "terminal/engine/testsupport/fake_host.h"

#include <cstring>

#include "platform/byte_order.h"
#include "common/records/host_reply_rule.h"
#include "terminal/engine/core/server_layouts.h"

namespace pos::engine::testing {

namespace {

constexpr std::uint8_t kRecordReplyMark = 2;
// The five head bytes plus the 258-byte record; mode 5 adds 16 more, giving 279.
constexpr std::uint16_t kFoundLength = 263;
constexpr std::uint16_t kFoundWithTimeLength = 279;
constexpr std::uint16_t kModeWithTime = 5;

void put_head(std::uint8_t* head, std::uint8_t mark, std::uint16_t status, std::uint16_t length) {
    head[0] = mark;
    platform::put_u16(head + 1, status);
    platform::put_u16(head + 3, length);
}

}  // namespace

std::uint16_t FakeHost::request8(const std::uint8_t*, const void*, std::uint16_t, std::uint8_t*, std::uint8_t*) {
    return shell::kHost8NotDone;
}

void put_transaction_message(std::uint8_t* head, std::uint8_t* reply, std::uint8_t irc, std::int16_t number,
                             std::uint16_t length, std::string text) {
    head[0] = irc;
    platform::put_i16(head + 1, number);
    platform::put_u16(head + 3, length);
    // The text is cut or padded to 129 bytes, so reply needs room for that many whatever length
    // says.
    text.resize(129, ' ');
    std::memcpy(reply, text.data(), text.size());
}

std::uint16_t FakeHost::send_raw(const void*, std::uint16_t) { return shell::kHost8NotDone; }

std::uint16_t FakeHost::receive8(std::uint8_t*, std::uint8_t*) { return shell::kHost8NotDone; }

std::uint16_t ScriptHost::receive8(std::uint8_t* reply_header, std::uint8_t* reply) {
    ++requests;
    return receive ? receive(reply_header, reply) : shell::kHost8NotDone;
}

std::uint16_t ScriptHost::request1(std::uint16_t function, const void* data, std::uint16_t length, std::uint8_t* head,
                                   std::uint8_t* reply) {
    ++requests;
    if (!type1) return shell::kHostNotDone;
    return type1(function, static_cast<const std::uint8_t*>(data), length, head, reply);
}

std::uint16_t ScriptHost::request8(const std::uint8_t* header, const void* data, std::uint16_t length,
                                   std::uint8_t* reply_header, std::uint8_t* reply) {
    ++requests;
    if (!type2) return shell::kHost8NotDone;
    return type2(header, static_cast<const std::uint8_t*>(data), length, reply_header, reply);
}

std::string RecordServer::padded(const std::string& key) {
    std::string k = key.substr(0, server_record::kKeySize);
    k.resize(server_record::kKeySize, ' ');
    return k;
}

void RecordServer::put(const std::string& key, const std::string& data, std::uint16_t record_number) {
    Record r;
    r.fill(' ');
    std::string k = padded(key);
    std::memcpy(r.data(), k.data(), server_record::kKeySize);
    std::memcpy(r.data() + server_record::kData, data.data(), std::min(data.size(), server_record::kDataSize));
    platform::put_u16(r.data() + server_record::kRecordNumber, record_number);
    records_[k] = r;
    // Storing number 44 makes 45 the next one given out, so new records are numbered after those
    // put here.
    if (record_number >= next_number_) next_number_ = static_cast<std::uint16_t>(record_number + 1);
}

bool RecordServer::has(const std::string& key) const { return records_.count(padded(key)) != 0; }

std::uint16_t RecordServer::request1(std::uint16_t function, const void* data, std::uint16_t length,
                                     std::uint8_t* head, std::uint8_t* reply) {
    ++requests_by_function[function];
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Done without a reply: head and reply stay as the caller passed them.
    if (!shell::awaits_reply(function, data, length)) return shell::kHostDone;
    if (function == kFunctionReadRecord && length >= record_request::kSize) {
        // Taken as sent, not padded here, so the request must carry all 22 key bytes, blank
        // padded, to be found.
        std::string key(reinterpret_cast<const char*>(bytes + record_request::kKey), server_record::kKeySize);
        std::uint16_t mode = platform::get_u16(bytes + record_request::kMode);
        auto it = records_.find(key);
        if (it == records_.end()) {
            // Length 6 is the five head bytes and the single ':'.
            put_head(head, kRecordReplyMark, 1, 6);
            reply[0] = ':';
            return shell::kHostDone;
        }
        // With 1004 held, a read of key 191004 answers status 3, but the record is still sent.
        std::uint16_t status = key.compare(0, 2, "19") == 0 && held_employees.count(key.substr(2, 4)) ? 3 : 0;
        put_head(head, kRecordReplyMark, status, mode == kModeWithTime ? kFoundWithTimeLength : kFoundLength);
        std::memcpy(reply, it->second.data(), server_record::kSize);
        if (mode == kModeWithTime) std::memset(reply + server_record::kSize, '0', 16);
        return shell::kHostDone;
    }
    if (function == kFunctionWriteRecord && length >= server_record::kSize) {
        ++writes;
        std::string key(reinterpret_cast<const char*>(bytes), server_record::kKeySize);
        Record r;
        std::memcpy(r.data(), bytes, server_record::kSize);
        // Read as signed: 0xFFFF is -1 and erases the record, 0 is given the next number, and a
        // positive one is stored as it is.
        auto number = static_cast<std::int16_t>(platform::get_u16(bytes + server_record::kRecordNumber));
        if (number < 0) {
            records_.erase(key);
        } else {
            // The number goes into the stored copy alone, so the writer learns it by reading the
            // record back.
            if (number == 0) platform::put_u16(r.data() + server_record::kRecordNumber, next_number_++);
            records_[key] = r;
        }
        // The server acknowledges a write with two zero bytes whatever the outcome.
        return shell::kHostDone;
    }
    // Other functions, and record requests too short for their layout, end here already counted by
    // function.
    return shell::kHostNotDone;
}

}  // namespace pos::engine::testing
