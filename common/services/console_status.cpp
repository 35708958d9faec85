/*
 * Builds each status line whole and hands it to stdout in one write.
 */
#include "common/services/console_status.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pos::shared {

bool console_status_wanted() {
    const char* v = std::getenv(kConsoleStatusVariable);
    // getenv gives null for an unset variable, which must not reach string_view.
    return v && std::string_view(v) == "1";
}

void print_console_status(std::string_view program, std::string_view line) {
    std::string text;
    // The 3 covers colon, space and newline.
    text.reserve(program.size() + line.size() + 3);
    text.append(program).append(": ").append(line).push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace pos::shared
