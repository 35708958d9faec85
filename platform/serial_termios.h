// The framing part of a termios c_cflag (CSIZE, PARENB, PARODD, CMSPAR, CSTOPB, CRTSCTS) for a
// device control block, and back. Split out so that the mapping is checked on its own: a
// pseudo-terminal forces eight bits without parity whatever it is told.
#pragma once

#include <cstdint>

#include "platform/serial_settings.h"

namespace pos::platform {

std::uint32_t termios_framing_flags(const LineSettings& s);
// Sets data bits, parity, stop bits and CTS/RTS flow of `s` from the flags.
void framing_from_termios(std::uint32_t cflag, LineSettings* s);

}  // namespace pos::platform
