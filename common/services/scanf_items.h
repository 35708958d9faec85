// A command line's items read as the C library's scanf reads "%s" and "%d": white space skipped
// before each item, a word up to the next white space, a number as an optional sign and its
// digits. An item that cannot be read ends the reading; the caller keeps its defaults for the
// rest.
#pragma once

#include <cctype>
#include <climits>
#include <optional>
#include <string_view>

namespace pos::shell {

class ScanfItems {
  public:
    explicit ScanfItems(std::string_view s) : s_(s) {}

    // "%s".
    std::optional<std::string_view> word() {
        skip_space();
        std::size_t start = pos_;
        while (pos_ < s_.size() && !space(s_[pos_])) ++pos_;
        if (pos_ == start) return std::nullopt;
        return s_.substr(start, pos_ - start);
    }

    // "%d": stops at the first character that is not a digit, which the next item starts with.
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

}  // namespace pos::shell
