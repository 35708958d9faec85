/*
 * Keeps a message body within its fixed buffer, builds the bytes of one send, and renders a
 * message as a masked log line. The read and write log texts only add a direction and share
 * LogMsg. An m_length above the buffer size is handled in two ways: body() cuts it, so a trace
 * still shows something, while encode_frame refuses the message.
 */
#include "common/frames/term_msg.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/services/card_mask.h"
#include "platform/clock.h"
#include "common/frames/little_endian.h"

namespace pos::frames {

using namespace pos::shared;

namespace {

// Bytes 0 to 7 are always shown in hex: they are the header of every body kind.
constexpr std::size_t kHexHead = 8;

void append_hex(std::string& out, std::uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "<%02x>", b);
    out += buf;
}

}  // namespace

std::span<const std::uint8_t> CTermMsg::body() const {
    // m_length is a public field that anyone can set, so it is capped here: 1500 gives a span of
    // 1032 bytes.
    return {m_mesg, m_length <= kMaxBody ? m_length : kMaxBody};
}

bool CTermMsg::set_body(std::span<const std::uint8_t> bytes) {
    // Testing first leaves the old body and length untouched on failure, and makes the cast to 16
    // bits lossless.
    if (bytes.size() > kMaxBody) return false;
    // An empty span may carry a null pointer, which memcpy must not be given. Bytes past the new
    // length keep their old values.
    if (!bytes.empty()) std::memcpy(m_mesg, bytes.data(), bytes.size());
    m_length = static_cast<std::uint16_t>(bytes.size());
    return true;
}

bool CTermMsg::set_body(std::string_view bytes) {
    return set_body(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string CTermMsg::LogMsg(std::string_view direction) const {
    std::tm now = platform::local_now();
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "[%H:%M:%S] ", &now);
    char head[64];
    // Len is the raw m_length, so it can be larger than the number of bytes dumped after it.
    std::snprintf(head, sizeof head, " Len: %4d m_mesg = |", m_length);

    // Mask the body before it is escaped too, so that a number split by a hex-shown byte or a
    // control byte is still caught as a whole.
    auto b = body();
    std::string copy(reinterpret_cast<const char*>(b.data()), b.size());
    mask_card_numbers(copy);

    std::string line = std::string(stamp) + " " + std::string(direction) + head;
    for (std::size_t i = 0; i < copy.size(); ++i) {
        auto c = static_cast<std::uint8_t>(copy[i]);
        // The position test keeps printable header bytes in hex as well: a '4' at offset 2 appears
        // as <34>, at offset 8 as 4.
        if (i >= kHexHead && c >= 32 && c <= 126) {
            line += static_cast<char>(c);
        } else {
            append_hex(line, c);
        }
    }
    line += '|';
    // This pass also covers the direction text, which the first one never saw.
    mask_card_numbers(line);
    return line;
}

std::string CTermMsg::LogRead(std::string_view direction) const {
    return LogMsg("R:(" + std::string(direction) + ") ");
}

std::string CTermMsg::LogWrite(std::string_view direction) const {
    return LogMsg("W:(" + std::string(direction) + ") ");
}

std::string read_direction(bool from_file_server, std::uint16_t addr) {
    if (from_file_server) return "TKV_FS->TKV_TS ";
    char buf[32];
    std::snprintf(buf, sizeof buf, "Term %.2d->TKV_TS", static_cast<int>(addr));
    return buf;
}

std::string write_direction(bool to_file_server, std::uint16_t addr) {
    if (to_file_server) return "TKV_TS->TKV_FS ";
    char buf[32];
    std::snprintf(buf, sizeof buf, "TKV_TS->Term %.2hd", static_cast<short>(addr));
    return buf;
}

// Address 4 with a 2-byte body gives six bytes: 04 00 02 00 and the body. A message without a body
// still gives 4 bytes, so an empty result can only mean that the length was refused.
std::vector<std::uint8_t> encode_frame(const CTermMsg& msg) {
    if (msg.m_length > kMaxBody) return {};
    std::vector<std::uint8_t> out(frame::kHeaderSize + msg.m_length);
    put_u16(out.data() + frame::kAddr, msg.m_addr);
    put_u16(out.data() + frame::kLength, msg.m_length);
    if (msg.m_length) std::memcpy(out.data() + frame::kBody, msg.m_mesg, msg.m_length);
    return out;
}

}  // namespace pos::frames
