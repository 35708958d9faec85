// The remote printer spool "C:\TDrive\Remotes.Spl": 20 regions of 10 000 bytes, printer n's at
// (n - 1) x 10 000, each a ring of the printer's text. Text is plain bytes, except that '\'
// begins a location prefix of up to three location bytes (port in the high nibble, channel in the
// low one; a byte whose high nibble is above 5 ends a shorter prefix and is skipped), which says
// where the text that follows is printed; and 0xFF, which is never text.
#pragma once

#include <cstdint>

namespace pos::routing {

inline constexpr char kRemoteSpoolName[] = "C:\\TDrive\\Remotes.Spl";
inline constexpr int kRemotePrinters = 20;
inline constexpr std::uint32_t kRegionBytes = 10000;
inline constexpr std::uint32_t kSpoolBytes = kRemotePrinters * kRegionBytes;
static_assert(kSpoolBytes == 200000);

inline constexpr std::uint8_t kPrefixMark = 0x5C;  // '\'
inline constexpr std::uint8_t kNotText = 0xFF;
inline constexpr int kPrefixLocations = 3;
inline constexpr int kHighestPrefixPort = 5;

// Location ports: 1 to 4 are COM1 to COM4, 5 keeps the text for another printer's reader (the
// printer whose number is the channel), 0 throws the text away.
inline constexpr int kPortDiscard = 0;
inline constexpr int kFirstComPort = 1;
inline constexpr int kLastComPort = 4;
inline constexpr int kPortForward = 5;
inline constexpr int kChannels = 16;  // 0 (no multiplexer switching) and 1 to 15

struct Location {
    int port = 0;
    int channel = 0;
    bool operator==(const Location&) const = default;
};

constexpr std::uint8_t location_byte(int port, int channel) {
    return static_cast<std::uint8_t>(port * 16 + channel);
}
constexpr Location location_of(std::uint8_t b) {
    return {b >> 4, b & 0x0F};
}
constexpr bool ends_prefix(std::uint8_t b) {
    return (b >> 4) > kHighestPrefixPort;
}

// What spool_get_char answers besides a character.
inline constexpr std::uint16_t kSpoolNothing = 0xFFFF;  // no text pending, or the spool is not ready
inline constexpr std::uint16_t kSpoolTextEnd = 0x00FF;  // a prefix cut short, or one naming port 5

}  // namespace pos::routing
