// Texts the processor requests are built from: record fields trimmed, and settings fitted to a
// host's fixed width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pos::cr {

std::string_view TrimBlanks(std::string_view s);

// A record field up to its first NUL (never past its width), trimmed on both sides.
std::string TrimmedField(const std::uint8_t* record, std::size_t offset, std::size_t width);

// The last n characters of a longer value, "0" in front of a shorter one: a value held at its
// width passes unchanged, blanks included.
std::string LastCharsZeroPadded(std::string_view held, std::size_t n);

}  // namespace pos::cr
