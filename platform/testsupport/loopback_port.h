// A loopback port for a program under test to listen on.
#pragma once

#include <cstdint>

namespace pos::testsupport {

// A port that was free on 127.0.0.1 a moment ago (the probe that found it is closed again);
// 0 when none could be had.
std::uint16_t free_loopback_port();

}  // namespace pos::testsupport
