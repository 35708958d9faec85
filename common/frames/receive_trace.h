// Trace lines of a frame as the relay socket reads it, prefixed "[CTerminalSocket::ReceiveMsg] ".
// They are formatted here and written by the program's trace log; lines that show body bytes
// have card numbers masked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/frames/term_msg.h"

namespace pos::frames {

inline constexpr const char* kReceiveMsgPrefix = "[CTerminalSocket::ReceiveMsg] ";

// "%sTerm Addr: %hd"
std::string trace_term_addr(const CTermMsg& msg);
// "%sLength: %hd"
std::string trace_length(const CTermMsg& msg);
// The kind line (Type1, Transaction or Type2, in the order of the body tests; any other body is
// shown as Type2) and the "%smesg: |" dump line of the bytes that kind shows.
std::vector<std::string> trace_body(const CTermMsg& msg);
// A bad length word and what its drain threw away.
std::string trace_drain(std::uint16_t length, std::size_t discarded);

}  // namespace pos::frames
