// What the routing worker knows of each printer location (port 1 to 4, channel 0 to 15): ready,
// off, or not ready since a time; and the status line it builds of the locations that are off.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fileserver/service/routing/spool_layout.h"

namespace pos::routing {

struct LineState {
    enum Kind { kReady, kOff, kNotReady };
    Kind kind = kReady;
    std::int64_t since_ms = 0;  // kNotReady: when it was first found not ready
};

using LineStates = std::array<std::array<LineState, kChannels>, kLastComPort + 1>;  // [port][channel]

inline constexpr char kPrinterOffHead[] = "PR OFF:   ";
inline constexpr std::size_t kPrinterOffFull = 73;
inline constexpr std::size_t kStatusLineWidth = 80;

// "PR OFF:   " and, for each location that is off (ports 1 to 4, channels 0 to 15 in that
// order), the port digit, ':', the channel as two digits and three blanks; no entry is added once
// the line holds 73 characters or more. `stages` (optional) gets the line after each entry.
// Without an entry the result is empty.
std::string printer_off_line(const LineStates& states, std::vector<std::string>* stages = nullptr);

}  // namespace pos::routing
