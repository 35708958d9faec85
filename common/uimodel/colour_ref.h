// Colours as the system keeps them: 32-bit values 0x00BBGGRR. The widgets turn them into screen
// colours only when they paint.
#pragma once

#include <cstdint>

namespace pos::shell {

using ColourRef = std::uint32_t;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb rgb_of(ColourRef c) {
    return {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
            static_cast<std::uint8_t>((c >> 16) & 0xFF)};
}

namespace colour {
inline constexpr ColourRef kCyan = 0xFFFF00;
inline constexpr ColourRef kWhite = 0xFFFFFF;
inline constexpr ColourRef kGreen = 0x00FF00;
inline constexpr ColourRef kYellow = 0x00FFFF;
inline constexpr ColourRef kRed = 0x0000FF;
inline constexpr ColourRef kBlue = 0xFF0000;
inline constexpr ColourRef kNavy = 0x800000;
inline constexpr ColourRef kDarkRed = 0x0000BC;
inline constexpr ColourRef kNearBlack = 0x010101;
inline constexpr ColourRef kBlack = 0x000000;
inline constexpr ColourRef kLightBlue = 0xFF8080;  // the views' background
inline constexpr ColourRef kGrey = 0x808080;
}  // namespace colour

}  // namespace pos::shell
