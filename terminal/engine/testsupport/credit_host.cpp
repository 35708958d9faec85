/*
 * Plays the program that answers a terminal's credit requests, on top of the record store it
 * inherits. A write of the credit record with status 1 arms the next scripted answer. Later reads
 * of that record count it down, and the read that reaches zero has the answer laid over the stored
 * record just before the base class serves it. Card verification is answered here without reaching
 * the base class, and simulated failures return before anything is counted or stored.
 */
#include "terminal/engine/testsupport/credit_host.h"

#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/server/server_answers.h"
#include "terminal/shell/core/engine_bridge.h"

namespace pos::engine::testing {

namespace {

constexpr std::uint16_t kReadFunction = 2;
constexpr std::uint16_t kWriteFunction = 9;
constexpr std::uint16_t kVerifyCardFunction = 30;

void put_text(std::uint8_t* at, const std::string& text, std::size_t width) {
    std::memset(at, ' ', width);
    std::memcpy(at, text.data(), std::min(text.size(), width));
}

}  // namespace

CreditHost::CreditHost(int terminal) {
    char key[8];
    std::snprintf(key, sizeof key, "21%03d", terminal);
    key_ = padded(key);
    std::string data(server_record::kDataSize, ' ');
    data[0] = 0;  // status 0
    data[1] = 0;
    put(key_, data, static_cast<std::uint16_t>(40 + terminal));
}

void CreditHost::answer_now() {
    Record r = record(key_);
    platform::put_u16(r.data() + 22, 2);
    // The posted kind is raised in place, so kind 1 comes back as 11 with the default of 10.
    r[24] = static_cast<std::uint8_t>(r[24] + pending_.kind_adds);
    if (pending_.raw) {
        // At most 231 bytes from byte 25 on, so the last two of the 258-byte record stay as
        // posted.
        std::memcpy(r.data() + 25, pending_.text.data(), std::min<std::size_t>(pending_.text.size(), 231));
    } else {
        // Read first, because the answer's code goes over the same two bytes.
        const bool swiped = platform::get_u16(r.data() + 25) == 1;
        put_text(r.data() + 25, pending_.code, 2);
        put_text(r.data() + 27, pending_.message, 30);
        put_text(r.data() + 57, pending_.approval, 6);
        std::memcpy(r.data() + 63, "031524", 6);
        std::memcpy(r.data() + 69, "1030", 4);
        r[73] = swiped ? 1 : 2;
        put_text(r.data() + 74, pending_.card_type, 2);
        std::memcpy(r.data() + 76, "000", 3);
    }
    put(key_, std::string(reinterpret_cast<const char*>(r.data() + server_record::kData), server_record::kDataSize),
        platform::get_u16(r.data() + server_record::kRecordNumber));
}

std::uint16_t CreditHost::request1(std::uint16_t function, const void* data, std::uint16_t length,
                                   std::uint8_t* head, std::uint8_t* reply) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Left before the lists below, so a failed post uses up no scripted answer.
    if (fail_writes && function == kWriteFunction && length >= server_record::kSize &&
        std::memcmp(bytes, key_.data(), server_record::kKeySize) == 0)
        return 0;
    if (fail_reads && function == kReadFunction && length >= record_request::kSize &&
        std::memcmp(bytes + record_request::kKey, key_.data(), server_record::kKeySize) == 0)
        return 0;
    if (function == kVerifyCardFunction) {
        std::string number(reinterpret_cast<const char*>(bytes), length);
        // The explicit length 2 keeps the NUL in the set, so the number ends at the first blank or
        // NUL.
        number = number.substr(0, number.find_first_of(std::string(" \0", 2)));
        verified.push_back(number);
        std::uint8_t accepted = 0;
        std::string code = "ER";
        // The first matching prefix wins, so a longer prefix must stand before a shorter one it
        // begins with.
        for (const CardType& t : card_types)
            if (number.rfind(t.prefix, 0) == 0) {
                accepted = t.accepted ? 1 : 0;
                code = t.code;
                break;
            }
        head[0] = 3;
        platform::put_u16(head + 1, 1);
        platform::put_u16(head + 3, 3);
        reply[0] = accepted;
        std::memcpy(reply + 1, code.data(), 2);
        return 1;
    }
    if (function == kWriteFunction && length >= server_record::kSize &&
        std::memcmp(bytes, key_.data(), server_record::kKeySize) == 0) {
        Record r;
        std::memcpy(r.data(), bytes, server_record::kSize);
        writes_of.push_back(r);
        if (platform::get_u16(bytes + 22) == 1) {
            posts.push_back(r);
            // A new post drops an answer still waiting; with no script left the record keeps the
            // posted request.
            armed_ = false;
            if (!answers.empty()) {
                pending_ = answers.front();
                answers.pop_front();
                armed_ = !pending_.silent;
                reads_left_ = pending_.after_reads;
            }
        }
    }
    const bool read_of_key = function == kReadFunction && length >= record_request::kSize &&
                             std::memcmp(bytes + record_request::kKey, key_.data(), server_record::kKeySize) == 0;
    if (read_of_key) {
        ++reads_of;
        // With after_reads 3, two reads still find the request and the third finds the answer; 0
        // acts like 1.
        if (armed_ && --reads_left_ <= 0) {
            armed_ = false;
            answer_now();
        }
    }
    return RecordServer::request1(function, data, length, head, reply);
}

}  // namespace pos::engine::testing
