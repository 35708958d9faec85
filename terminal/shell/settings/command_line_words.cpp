#include "terminal/shell/settings/command_line_words.h"

#include <cctype>
#include <climits>

namespace pos::shell {

namespace {

class Scanner {
  public:
    explicit Scanner(std::string_view s) : s_(s) {}

    // "%s": skips white space, then takes the characters up to the next white space.
    std::optional<std::string> word() {
        skip_space();
        std::size_t start = pos_;
        while (pos_ < s_.size() && !space(s_[pos_])) ++pos_;
        if (pos_ == start) return std::nullopt;
        return std::string(s_.substr(start, pos_ - start));
    }

    // "%d": skips white space, then an optional sign and the digits; stops at the first other
    // character (which the next field starts with).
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

}  // namespace

CommandLineWords scan_command_line(std::string_view line) {
    CommandLineWords w;
    Scanner s(line);
    auto server = s.word();
    if (!server) return w;
    w.server = *server;
    w.terminal = s.number();
    if (!w.terminal) return w;
    if (auto h = s.word()) {
        w.host2 = *h;
        if (auto h3 = s.word()) w.host3 = *h3;
    }
    return w;
}

}  // namespace pos::shell
