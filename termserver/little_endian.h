// Explicit little-endian access to the 16-bit words of frames and records. Byte-wise, so that
// no unaligned pointer is ever cast.
#pragma once

#include <cstdint>

namespace pos::ts {

inline std::uint16_t get_u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::int16_t get_i16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(get_u16(p));
}

inline void put_u16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put_i16(std::uint8_t* p, std::int16_t v) {
    put_u16(p, static_cast<std::uint16_t>(v));
}

}  // namespace pos::ts
