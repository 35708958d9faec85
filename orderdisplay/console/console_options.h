// The order display's start-up settings: its command line "%s%d%s%s%s" (server, frame address,
// console word, bump bar word, monitor word), the working directory and the window title.
#pragma once

#include <string>
#include <string_view>

namespace pos::od {

// TKV_TS serves terminal addresses in this band only; a display outside it would never be
// answered, so it is refused at start rather than left polling in silence.
inline constexpr int kMinFrameAddress = 4;
inline constexpr int kMaxFrameAddress = 32;

struct ConsoleOptions {
    std::string server_name;
    int frame_address = 0;  // 0: none given
    int console_number = 0;
    int bump_bar_port = 1;
    int monitor_number = 0;

    // False: the caller shows its message and ends with exit code 1.
    bool frame_address_accepted() const {
        return frame_address >= kMinFrameAddress && frame_address <= kMaxFrameAddress;
    }
};

// Reads the command line as "%s%d%s%s%s" reads it: an item that cannot be read ends the reading
// and the rest keep their defaults. A server name of two characters or fewer (or none) gives way
// to `computer_name`.
ConsoleOptions read_console_options(std::string_view command_line, std::string_view computer_name);

// "C:\Lorwen%d" with the console number.
std::string console_working_directory(int console_number);

// "Lumacor %d     Revised %s %s": the monitor number, then the build's date and time as the
// compiler writes them (__DATE__, __TIME__), which the program passes in.
std::string console_title(int monitor_number, std::string_view build_date, std::string_view build_time);

}  // namespace pos::od
