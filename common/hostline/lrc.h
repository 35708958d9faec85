// The framing every processor host speaks: STX, the message text, ETX and one check byte, the
// XOR of the low seven bits of the bytes after STX through ETX. The deposit poster frames its
// lines the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pos::cr {

inline constexpr std::uint8_t kStx = 0x02;  // first byte of every message
inline constexpr std::uint8_t kEtx = 0x03;  // ends the text; the check byte follows
inline constexpr std::uint8_t kEot = 0x04;  // a side ends the call or gives up
inline constexpr std::uint8_t kEnq = 0x05;  // the host is ready for a request
inline constexpr std::uint8_t kAck = 0x06;  // received with a good check byte
inline constexpr std::uint8_t kDc2 = 0x12;  // host keep-alive while it prepares the answer
inline constexpr std::uint8_t kNak = 0x15;  // bad check byte, or refused
inline constexpr std::uint8_t kSyn = 0x16;  // host keep-alive, as DC2
inline constexpr std::uint8_t kFs = 0x1C;   // field separator
inline constexpr std::uint8_t kRs = 0x1E;   // record separator (NOVA answers only)

// The check byte of a framed message: 0 when the text holds no STX; without an ETX every byte
// after the STX counts.
std::uint8_t ComputeLrc(std::string_view text);

// STX, the text, ETX and the check byte: a request ready for one write.
std::string FrameMessage(std::string_view text);

// The text between the first STX and the ETX after it (from the start when there is no STX, to
// the end when there is no ETX).
std::string_view MessageText(std::string_view framed);

}  // namespace pos::cr
