// The terminal's command line, read as the format "%s%d%s%s" reads it: the server's computer
// name, the terminal number, the host of the port 721 text feed and the host of the port 9435
// text exchange, separated by white space. A field that cannot be read ends the reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pos::shell {

struct CommandLineWords {
    std::string server;
    std::optional<long> terminal;
    std::string host2;
    std::string host3;
};

CommandLineWords scan_command_line(std::string_view line);

}  // namespace pos::shell
