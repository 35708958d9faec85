/*
 * Takes the words strictly in order and stops at the first one missing, so the hosts are looked
 * for only after a server and a terminal number were read.
 */
#include "terminal/shell/settings/command_line_words.h"

#include "common/services/scanf_items.h"

namespace pos::shell {

CommandLineWords scan_command_line(std::string_view line) {
    CommandLineWords w;
    ScanfItems s(line);
    auto server = s.word();
    if (!server) return w;
    w.server = std::string(*server);
    w.terminal = s.number();
    if (!w.terminal) return w;
    // "srv 7 a" fills host2 with "a" and leaves host3 empty.
    if (auto h = s.word()) {
        w.host2 = std::string(*h);
        if (auto h3 = s.word()) w.host3 = std::string(*h3);
    }
    return w;
}

}  // namespace pos::shell
