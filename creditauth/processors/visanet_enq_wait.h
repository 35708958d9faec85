// The VisaNet host's first ENQ. Unlike the other hosts' wait, it gives up soon once the line
// carries other bytes: a host that chatters instead of asking is not one we can talk to.
#pragma once

#include <cstdint>

#include "common/hostline/link_line.h"

namespace pos::cr::visanet {

inline constexpr int kEnqReadSeconds = 10;
inline constexpr int kEnqNoiseSeconds = 2;

// ENQ or NAK succeed; EOT, a read that times out (10 s), or more than 2 s without ENQ or NAK
// while other bytes arrive fail. `last` is the last byte read (0 when none came).
bool WaitEnq(LinkLine& line, std::uint8_t& last);

}  // namespace pos::cr::visanet
