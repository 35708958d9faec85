// Keeps card numbers and track data out of trace lines: every run of 13 or more digits shows only
// its first 6 and last 4 digits, the digits between become '*'. Both servers pass every trace line
// that carries frame or record bytes through here.
#pragma once

#include <string>
#include <string_view>

namespace pos::shared {

inline constexpr std::size_t kMaskMinRun = 13;
inline constexpr std::size_t kMaskKeepFirst = 6;
inline constexpr std::size_t kMaskKeepLast = 4;

// Masks in place; works on any bytes (a body copy as well as a formatted line).
void mask_card_numbers(std::string& text);

std::string masked(std::string_view text);

}  // namespace pos::shared
