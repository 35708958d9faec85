// The command bytes of the kitchen printer types 1 to 23: text size on and off, red and black,
// the end of a ticket, double height (types 16 to 21) and wide print at the start of a ticket
// (types 13 and 14). A type outside the table takes only the default size bytes.
#pragma once

#include <string>

namespace pos::biz {

struct PrinterCommands {
    std::string size_on, size_off, red, black, end;
};

// The commands of a type; `feed_lines` is the ticket feed count (types 5 and 11 end with a feed
// of at least 5 lines).
PrinterCommands printer_commands(int type, int feed_lines);
std::string height_command(int type, bool on);
std::string wide_command(int type);

}  // namespace pos::biz
