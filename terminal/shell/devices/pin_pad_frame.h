// The PIN pad's frame, both ways: STX, the text, ETX and a check byte, the XOR of every text byte
// and the ETX (the STX is not in it). The receiver answers ACK, or NAK to have it sent again; the
// pad may abort an exchange with EOT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pos::shell {

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr std::uint8_t kEot = 0x04;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;

// The check byte of a text: the XOR of its bytes and the ETX.
std::uint8_t pin_pad_lrc(std::string_view text);

// The whole frame of a text.
std::string pin_pad_frame(std::string_view text);

// What a read brought, scanned: the text between STX and ETX, whether its check byte came and
// matched, and whether the pad sent EOT.
struct ScannedFrame {
    std::string text;
    bool check_ok = false;
    bool eot = false;
};
ScannedFrame scan_pin_pad_reply(std::string_view bytes);

}  // namespace pos::shell
