// Texts the links of the common exchange build their requests from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pos::cr {

// The record's amount as the hosts take it: the whole field trimmed, any "-" of a return dropped
// (a link that tells a return says so by its transaction code), then cut at the point. False when
// the text is empty or has no point.
bool HostAmount(const std::uint8_t* record, std::string& whole, std::string& cents);

// A text fitted to exactly n positions: its first n characters, a shorter one right-aligned with
// blanks.
std::string FixedText(std::string_view text, std::size_t n);

}  // namespace pos::cr
