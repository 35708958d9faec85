// The servers' status lines for a person at the console: the site's run command sets
// POS_CONSOLE_STATUS=1 so that TKV_TS and TKV_FS say on standard output, one line each, that the
// site is up, a terminal has connected, an order was posted. The trace logs are not touched.
#pragma once

#include <string_view>

namespace pos::shared {

inline constexpr char kConsoleStatusVariable[] = "POS_CONSOLE_STATUS";

// True when POS_CONSOLE_STATUS is "1".
bool console_status_wanted();
// "PROGRAM: line" on standard output, flushed at once (the console may be a pipe).
void print_console_status(std::string_view program, std::string_view line);

}  // namespace pos::shared
