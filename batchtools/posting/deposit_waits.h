// The byte waits of the deposit exchange. Each answers with the byte that ended it, or 0 when
// it ran out (silence, a failed read, or a carrier loss: every read here ends when the carrier
// drops). Time is the line's whole seconds: a wait of n seconds ends once more than n have
// passed.
#pragma once

#include <cstdint>

namespace pos::cr {
class LinkLine;
}

namespace pos::batch {

inline constexpr int kEnqWaitSeconds = 10;
inline constexpr int kAckWaitSeconds = 20;
inline constexpr int kStxWaitSeconds = 20;
inline constexpr int kEotWaitSeconds = 20;

// ENQ, EOT or NAK within 10 s; other bytes are skipped.
std::uint8_t WaitEnq(cr::LinkLine& line);

// STX, EOT, ENQ, ACK, BEL, DC2, NAK or SYN within 20 s; other bytes are skipped. Writes the
// trace line that names what came ("ACK Received", "NAK Received while waiting ACK", ...).
std::uint8_t WaitAck(cr::LinkLine& line);

// True when STX came within 20 s; DC2 and SYN (the host still at work) start the 20 s again.
bool WaitStx(cr::LinkLine& line);

// True when EOT came within 20 s; traces which.
bool WaitEot(cr::LinkLine& line);

}  // namespace pos::batch
