#include "orderdisplay/console/console_options.h"

#include <cctype>
#include <climits>
#include <optional>

namespace pos::od {

namespace {

// The command line's items as the C library's scanf reads "%s" and "%d".
class ItemScanner {
  public:
    explicit ItemScanner(std::string_view s) : s_(s) {}

    std::optional<std::string_view> word() {
        skip_space();
        std::size_t start = pos_;
        while (pos_ < s_.size() && !space(s_[pos_])) ++pos_;
        if (pos_ == start) return std::nullopt;
        return s_.substr(start, pos_ - start);
    }

    // Stops at the first character that is not a digit; the next item starts there.
    std::optional<long> number() {
        skip_space();
        std::size_t p = pos_;
        bool negative = false;
        if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) negative = s_[p++] == '-';
        std::size_t digits = p;
        long v = 0;
        while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p]))) {
            if (v < LONG_MAX / 10) v = v * 10 + (s_[p] - '0');
            ++p;
        }
        if (p == digits) return std::nullopt;
        pos_ = p;
        return negative ? -v : v;
    }

  private:
    static bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    void skip_space() {
        while (pos_ < s_.size() && space(s_[pos_])) ++pos_;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

constexpr std::size_t kServerNameMinLength = 3;
// 0-based places of the digit in the console, bump bar and monitor words ("CONSL3", "BUMPB2",
// "MONITR1").
constexpr std::size_t kConsoleDigitAt = 5;
constexpr std::size_t kBumpBarDigitAt = 5;
constexpr std::size_t kMonitorDigitAt = 6;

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
        ItemScanner scan(command_line);
        if (auto s = scan.word()) {
            server = *s;
            if (auto address = scan.number()) {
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
