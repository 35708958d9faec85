// The byte-level waits of a processor exchange, shared by the links. Each wait answers whether
// it got what it waited for; `last` holds the last byte read (0 when none came), so that the
// caller can tell a host's EOT from silence. Every read also ends when the carrier drops; the
// caller asks the line for the carrier to tell that case apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/hostline/link_line.h"

namespace pos::cr {

inline constexpr int kEnqWaitSeconds = 10;
inline constexpr int kResponseWaitSeconds = 5;
inline constexpr int kCheckByteSeconds = 5;
inline constexpr int kEotWaitSeconds = 15;
inline constexpr int kAcknowledgementSeconds = 15;
inline constexpr int kStxWaitSeconds = 15;             // NOVA's host takes up to 32 s
inline constexpr std::size_t kMaxResponseBytes = 150;  // after STX, ETX included

enum class EnqWait {
    kEnqOnly,   // ENQ succeeds; EOT ends the wait
    kEnqOrNak,  // CES: its host may NAK where others send ENQ
};

// Until ENQ (or NAK, for CES): 10 s per byte and 10 s in all; EOT ends it without success.
bool WaitEnq(LinkLine& line, std::uint8_t& last, EnqWait kind = EnqWait::kEnqOnly);

// Until STX, `seconds` per byte and in all, DC2 and SYN restarting the clock, other bytes skipped;
// EOT or NAK end the wait without success (`last` tells which).
bool WaitStx(LinkLine& line, std::uint8_t& last, int seconds = kStxWaitSeconds);

// Appends to `response` (which already holds STX) until ETX has been appended: 5 s per byte and
// 5 s in all, printable bytes, FS (and RS when `accept_rs`) only, at most 150 bytes.
bool WaitAuthRspMsg(LinkLine& line, std::string& response, std::uint8_t& last, bool accept_rs = false);

// The check byte after ETX: one byte within 5 s.
bool ReadCheckByte(LinkLine& line, std::uint8_t& byte);

// Until EOT, for at most 15 s. The exchange ends either way; the answer says which came.
bool WaitEot(LinkLine& line);

// The host's first reaction to a request: ENQ, ACK, STX, NAK or EOT within 15 s, DC2 and SYN
// restarting the clock, other bytes skipped. `byte` is the one that ended the wait.
bool WaitReqAcknowledgement(LinkLine& line, std::uint8_t& byte);

}  // namespace pos::cr
