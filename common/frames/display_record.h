// The status-display record that a Type 1 function-17 request carries (little-endian):
//   0  text length, counting the terminating zero byte (at most 237)
//   2  kind     4  terminal     6  line     8  column
//   10 the text and a zero byte
// The frame: four colons, lcode 17, mslng = text length + 10, the record; frame length mslng + 8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/frames/term_msg.h"

namespace pos::frames {

namespace display_record {
inline constexpr std::size_t kTextLength = 0;
inline constexpr std::size_t kKind = 2;
inline constexpr std::size_t kTerminal = 4;
inline constexpr std::size_t kLine = 6;
inline constexpr std::size_t kColumn = 8;
inline constexpr std::size_t kText = 10;
inline constexpr std::size_t kHeaderSize = 10;
inline constexpr std::uint16_t kMaxTextLength = 237;  // with the zero byte
inline constexpr std::size_t kSentTextMax = 80;       // senders cut texts to this
}  // namespace display_record

// Kinds.
inline constexpr std::uint16_t kDisplayTerminalLine = 1;
inline constexpr std::uint16_t kDisplayPaneText = 2;
inline constexpr std::uint16_t kDisplayErrorText = 3;
inline constexpr std::uint16_t kDisplayMessageLine = 4;
inline constexpr std::uint16_t kDisplayStatusField = 5;
inline constexpr std::uint16_t kDisplayClosingField = 6;
inline constexpr std::uint16_t kDisplayAlert = 8;

struct DisplayRecord {
    std::uint16_t kind = 0;
    std::int16_t terminal = 0;
    std::int16_t line = 0;
    std::int16_t column = 0;
    std::string text;  // without the zero byte
};

// The record's bytes. The text is cut so that its length with the zero byte is at most 237.
std::vector<std::uint8_t> encode_display_record(const DisplayRecord& rec);
// Reads a record as the view does: the text up to its zero byte (or the end of the bytes); the
// length field is not trusted. False when the 10-byte header is not there.
bool decode_display_record(std::span<const std::uint8_t> bytes, DisplayRecord& out);

// The function-17 frame with a record: address, four colons, lcode 17, mslng, record.
CTermMsg make_status_display_frame(std::uint16_t addr, const DisplayRecord& rec);
// The record inside a function-17 frame (payload at body offset 8, up to the frame's length).
bool display_record_from_frame(const CTermMsg& msg, DisplayRecord& out);

}  // namespace pos::frames
