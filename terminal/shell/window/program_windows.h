// The windows of the other programs on the terminal's X display.
#pragma once

#include <string_view>

namespace pos::shell {

// The shown window of the program named (its X class or instance name, "TKV_TS"), brought in front
// of the display's other windows; false when the display shows none of that program's.
bool raise_shown_program_window(std::string_view program);

}  // namespace pos::shell
