/*
 * Turns a status-display record into bytes and back, and carries it as the payload of a Type 1
 * frame. Encoding settles the text length first, because the buffer size, the length field and the
 * frame's mslng all follow from it. Decoding goes by the bytes actually present.
 */
#include "common/frames/display_record.h"

#include <algorithm>
#include <cstring>

#include "common/frames/frame_builders.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"

namespace pos::frames {

std::vector<std::uint8_t> encode_display_record(const DisplayRecord& rec) {
    using namespace display_record;
    // Leaves room for the zero byte: a 300-character text is cut to 236, giving a length field of
    // 237 and a record of 247 bytes.
    std::size_t text = std::min<std::size_t>(rec.text.size(), kMaxTextLength - 1);
    // A text with a zero byte inside ends there, as the reader sees it.
    text = std::min(text, std::strlen(rec.text.c_str()));
    auto text_length = static_cast<std::uint16_t>(text + 1);
    // The zero fill also supplies the text's final zero byte, which the copy below does not write.
    std::vector<std::uint8_t> out(kHeaderSize + text_length, 0);
    put_u16(out.data() + kTextLength, text_length);
    put_u16(out.data() + kKind, rec.kind);
    put_i16(out.data() + kTerminal, rec.terminal);
    put_i16(out.data() + kLine, rec.line);
    put_i16(out.data() + kColumn, rec.column);
    std::memcpy(out.data() + kText, rec.text.data(), text);
    return out;
}

bool decode_display_record(std::span<const std::uint8_t> bytes, DisplayRecord& out) {
    using namespace display_record;
    // The fixed-offset reads below need all ten bytes. On false `out` is untouched; with exactly
    // ten the text is empty.
    if (bytes.size() < kHeaderSize) return false;
    out.kind = get_u16(bytes.data() + kKind);
    out.terminal = get_i16(bytes.data() + kTerminal);
    out.line = get_i16(bytes.data() + kLine);
    out.column = get_i16(bytes.data() + kColumn);
    auto text = bytes.subspan(kText);
    auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
    out.text.assign(text.begin(), end);
    return true;
}

CTermMsg make_status_display_frame(std::uint16_t addr, const DisplayRecord& rec) {
    auto bytes = encode_display_record(rec);
    CTermMsg m;
    // Here mslng is the record's own length, not the body's.
    make_type1_request(m, addr, LCODE_STATUS_DISPLAY, static_cast<std::uint16_t>(bytes.size()), bytes);
    return m;
}

bool display_record_from_frame(const CTermMsg& msg, DisplayRecord& out) {
    // Must come before the subtraction, which would otherwise wrap to a huge size. The lcode is
    // not tested, so the caller must already know that this is a function-17 frame.
    if (msg.m_length < type1::kPayload) return false;
    return decode_display_record(
        std::span<const std::uint8_t>(msg.m_mesg + type1::kPayload, msg.m_length - type1::kPayload), out);
}

}  // namespace pos::frames
