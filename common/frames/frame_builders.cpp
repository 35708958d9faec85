/*
 * Fills CTermMsg frames for requests, replies and short answers, and rewrites some received frames
 * in place. The request builders share put_type1_head, which writes the colons, lcode and mslng
 * but leaves the address and m_length to its caller. m_length counts the body bytes of the frame,
 * while mslng is only a field inside the body, and the two need not agree.
 */
#include "common/frames/frame_builders.h"

#include <cstring>

#include "common/frames/little_endian.h"

namespace pos::frames {
namespace {

constexpr std::uint16_t kCommandLinkDrop = 98;
constexpr std::uint16_t kSubcodeLinkDrop = 3;
constexpr std::uint16_t kCommandBuildItemFile = 96;
constexpr std::uint16_t kLinkDropLength = 14;
constexpr std::uint16_t kLinkDropMslng = 6;
constexpr std::uint16_t kItemBuildLength = 12;
constexpr std::uint16_t kItemBuildMslng = 4;
constexpr std::uint16_t kTransactionSetMslng = 20;
constexpr std::uint16_t kCommandAnswerLength = 134;
constexpr std::size_t kCommandBlankFrom = 5;
constexpr std::size_t kCommandBlankTo = 124;

void put_type1_head(CTermMsg& m, std::uint16_t lcode, std::uint16_t mslng) {
    std::memset(m.m_mesg + type1::kMark, ':', type1::kMarkSize);
    put_u16(m.m_mesg + type1::kLcode, lcode);
    put_u16(m.m_mesg + type1::kMslng, mslng);
}

}  // namespace

bool make_type1_request(CTermMsg& out, std::uint16_t addr, std::uint16_t lcode, std::uint16_t mslng,
                        std::span<const std::uint8_t> payload) {
    // Tested before `out` is touched, so a refused payload leaves the caller's message as it was.
    if (payload.size() > kMaxBody - type1::kHeaderSize) return false;
    // Clears the whole message before the payload is copied, so the payload must not point into
    // `out`.
    out = CTermMsg{};
    out.m_addr = addr;
    put_type1_head(out, lcode, mslng);
    if (!payload.empty()) std::memcpy(out.m_mesg + type1::kPayload, payload.data(), payload.size());
    out.m_length = static_cast<std::uint16_t>(type1::kHeaderSize + payload.size());
    return true;
}

bool make_type1_request(CTermMsg& out, std::uint16_t addr, std::uint16_t lcode,
                        std::span<const std::uint8_t> payload) {
    // A 5-byte payload gives 13. The cast could cut a very large size, but the overload called
    // next refuses such a payload.
    auto mslng = static_cast<std::uint16_t>(type1::kHeaderSize + payload.size());
    return make_type1_request(out, addr, lcode, mslng, payload);
}

bool make_type1_reply(CTermMsg& out, std::uint16_t addr, std::uint16_t status,
                      std::span<const std::uint8_t> data) {
    if (data.size() > kMaxBody - type1_reply::kHeaderSize) return false;
    out = CTermMsg{};
    out.m_addr = addr;
    out.m_mesg[type1_reply::kMark] = type1_reply::kReplyMark;
    put_u16(out.m_mesg + type1_reply::kStatus, status);
    put_u16(out.m_mesg + type1_reply::kDataLength, static_cast<std::uint16_t>(data.size()));
    if (!data.empty()) std::memcpy(out.m_mesg + type1_reply::kData, data.data(), data.size());
    out.m_length = static_cast<std::uint16_t>(type1_reply::kHeaderSize + data.size());
    return true;
}

bool make_type1_reply(CTermMsg& out, std::uint16_t addr, std::uint16_t status, std::string_view data) {
    return make_type1_reply(
        out, addr, status,
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

CTermMsg make_empty_answer(std::uint16_t addr) {
    CTermMsg m;
    m.m_addr = addr;
    m.set_body(std::string_view("  "));
    return m;
}

CTermMsg make_no_file_server_answer(std::uint16_t addr) {
    CTermMsg m;
    m.m_addr = addr;
    // The explicit size is needed: made from the literal alone, the view would end at the first
    // NUL and the body would be empty.
    m.set_body(std::string_view("\0\0", 2));
    return m;
}

void blank_if_empty(CTermMsg& msg) {
    if (msg.m_length == 0) msg.set_body(std::string_view("  "));
}

// The length of 14 is the 8-byte head plus three words, while mslng counts only the 6 bytes of
// words.
CTermMsg make_link_drop_notice(std::uint16_t terminal_addr) {
    CTermMsg m;
    m.m_addr = kAddrTerminalServer;
    put_type1_head(m, LCODE_COMMAND, kLinkDropMslng);
    put_u16(m.m_mesg + type1::kWord1, kCommandLinkDrop);
    put_u16(m.m_mesg + type1::kWord2, kSubcodeLinkDrop);
    put_u16(m.m_mesg + type1::kWord3, terminal_addr);
    m.m_length = kLinkDropLength;
    return m;
}

// Here mslng counts the head as well, 8 + 2 = 10, and so equals the frame length.
CTermMsg make_settle_request(std::uint8_t terminal_addr) {
    CTermMsg m;
    m.m_addr = kAddrTerminalServer;
    put_type1_head(m, LCODE_NONSET_NUMBER, type1::kPayload + 2);
    put_u16(m.m_mesg + type1::kWord1, terminal_addr);
    m.m_length = type1::kPayload + 2;
    return m;
}

// Only the low byte of the address is compared. `terminal_addr` must not be null; it is written
// only when the answer is true.
bool is_settle_request(const CTermMsg& msg, std::uint8_t* terminal_addr) {
    if ((msg.m_addr & 0xFF) != kAddrTerminalServer || msg.m_length != type1::kPayload + 2 || !is_type1(msg) ||
        type1_lcode(msg) != LCODE_NONSET_NUMBER)
        return false;
    *terminal_addr = static_cast<std::uint8_t>(get_u16(msg.m_mesg + type1::kWord1));
    return true;
}

CTermMsg make_item_file_build_request() {
    CTermMsg m;
    // The fill has to come first, or it would wipe out the head and words written below.
    std::memset(m.m_mesg, ' ', kMaxBody);
    m.m_addr = kAddrTerminalServer;
    put_type1_head(m, LCODE_COMMAND, kItemBuildMslng);
    put_u16(m.m_mesg + type1::kWord1, kCommandBuildItemFile);
    put_u16(m.m_mesg + type1::kWord2, 0);
    m.m_length = kItemBuildLength;
    return m;
}

// Overwrites only the 8-byte head and the word behind it, so the order data from body byte 10 on
// survives.
void to_transaction_set_request(CTermMsg& msg, std::uint16_t terminal_addr) {
    put_type1_head(msg, LCODE_TRANSACTION_SET, kTransactionSetMslng);
    put_u16(msg.m_mesg + type1::kWord1, terminal_addr);
}

void to_command_answer(CTermMsg& msg, bool blank_5_to_124) {
    if (blank_5_to_124) {
        // Both ends are included, hence the + 1: 124 - 5 + 1 = 120 bytes.
        std::memset(msg.m_mesg + kCommandBlankFrom, ' ', kCommandBlankTo - kCommandBlankFrom + 1);
    }
    // Only byte 0 changes here. Bytes 1 to 4, where a Type 1 reply has its status and data length,
    // still hold what the request had.
    msg.m_mesg[type1_reply::kMark] = type1_reply::kReplyMark;
    msg.m_length = kCommandAnswerLength;
}

}  // namespace pos::frames
