/*
 * Cuts a connection's byte stream into frames. feed appends to buf_, and next takes one frame at
 * head_ and moves head_ past it, leaving the used bytes for a later feed to drop. One feed may
 * complete several frames, so next is to be called until it gives kNeedMore.
 */
#include "common/frames/frame_reader.h"

#include <cstring>

#include "common/frames/little_endian.h"

namespace pos::frames {

void FrameReader::feed(std::span<const std::uint8_t> bytes) {
    // Drop what was consumed before the buffer grows, so a long-lived link does not keep it.
    if (head_ > 0 && head_ == buf_.size()) {
        buf_.clear();
        head_ = 0;
    } else if (head_ > 4096 && head_ * 2 > buf_.size()) {
        // Done only when more than half is used up, so fewer bytes are moved than dropped: with
        // 5000 of 9000 used, 4000 move.
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

FrameReader::Result FrameReader::next(CTermMsg& out) {
    if (buffered() < frame::kHeaderSize) return Result::kNeedMore;
    const std::uint8_t* p = buf_.data() + head_;
    std::uint16_t addr = get_u16(p + frame::kAddr);
    std::uint16_t length = get_u16(p + frame::kLength);
    // Tested before waiting for the body; otherwise a bad length would stall the link until that
    // many bytes came, and then overrun m_mesg.
    if (length > kMaxBody) {
        drained_length_ = length;
        drained_bytes_ = buffered();
        buf_.clear();
        head_ = 0;
        return Result::kDrained;
    }
    if (buffered() < frame::kHeaderSize + length) return Result::kNeedMore;

    out = CTermMsg{};
    out.m_addr = addr;
    out.m_length = length;
    if (length) std::memcpy(out.m_mesg, p + frame::kBody, length);
    head_ += frame::kHeaderSize + length;

    if (terminal_address_ == 0) terminal_address_ = static_cast<std::uint8_t>(addr & 0xFF);
    // Compares the whole word, while the learned address is its low byte: 0x0103 teaches address 3
    // but does not set this flag.
    if (addr == kAddrFileServer) claimed_file_server_ = true;
    return Result::kFrame;
}

std::uint16_t served_address(const FrameReader& reader, const CTermMsg& msg) {
    return reader.terminal_address() != 0 ? reader.terminal_address() : msg.m_addr;
}

}  // namespace pos::frames
