/*
 * Parses the start-up command line left to right over preset defaults, and formats the folder and
 * title strings from numbers the caller passes in. No state is kept and no parse failure is
 * reported, so the caller has to check frame_address_accepted() itself.
 */
#include "orderdisplay/console/console_options.h"

#include <climits>
#include <optional>

#include "common/services/scanf_items.h"

namespace pos::od {

namespace {

constexpr std::size_t kServerNameMinLength = 3;
// 0-based places of the digit in the console, bump bar and monitor words ("CONSL3", "BUMPB2",
// "MONITR1").
constexpr std::size_t kConsoleDigitAt = 5;
constexpr std::size_t kBumpBarDigitAt = 5;
constexpr std::size_t kMonitorDigitAt = 6;

// Takes one digit by place alone; the letters before it are not compared. "CONSL12" gives 1, while
// a short word or a non-digit leaves the default in `value`.
void take_digit(std::optional<std::string_view> word, std::size_t at, int& value) {
    if (!word || word->size() <= at) return;
    char c = (*word)[at];
    if (c >= '0' && c <= '9') value = c - '0';
}

}  // namespace

ConsoleOptions read_console_options(std::string_view command_line, std::string_view computer_name) {
    ConsoleOptions o;
    std::string_view server;
    if (!command_line.empty()) {
        shell::ScanfItems scan(command_line);
        if (auto s = scan.word()) {
            server = *s;
            if (auto address = scan.number()) {
                // Zero or less keeps 0, and a huge number is capped rather than narrowed, so
                // neither can land in the accepted band of 4 to 32.
                if (*address > 0) o.frame_address = *address > INT_MAX ? INT_MAX : static_cast<int>(*address);
                auto console = scan.word();
                auto bump_bar = console ? scan.word() : std::nullopt;
                auto monitor = bump_bar ? scan.word() : std::nullopt;
                take_digit(console, kConsoleDigitAt, o.console_number);
                take_digit(bump_bar, kBumpBarDigitAt, o.bump_bar_port);
                take_digit(monitor, kMonitorDigitAt, o.monitor_number);
            }
        }
    }
    // The length test also covers an empty command line; `computer_name` is taken whatever its
    // length.
    o.server_name = std::string(server.size() >= kServerNameMinLength ? server : computer_name);
    return o;
}

std::string console_working_directory(int console_number) {
    return "C:\\Lorwen" + std::to_string(console_number);
}

std::string console_title(int monitor_number, std::string_view build_date, std::string_view build_time) {
    std::string title = "Lumacor " + std::to_string(monitor_number) + "     Revised ";
    title += build_date;
    title += ' ';
    title += build_time;
    return title;
}

}  // namespace pos::od
