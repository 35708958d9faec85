#include "creditauth/exchange/split_amount.h"

#include <algorithm>

namespace pos::cr {

namespace {
constexpr std::size_t kCentsWidth = 2;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), IsDigit);
}
}

int SplitAmount(std::string_view amount, std::string& whole, std::string& cents) {
    const std::size_t point = amount.find('.');
    if (point == std::string_view::npos) return 0;

    std::string_view w = amount.substr(0, point);
    w.remove_prefix(std::min(w.find_first_not_of("0 "), w.size()));
    // A return's sign stays in front; anything else than digits is no amount ("1,5.00", "x.50").
    const std::string_view digits = !w.empty() && w.front() == '-' ? w.substr(1) : w;
    if (!AllDigits(digits)) return 0;
    // Fifty cents is "0" and "50": a whole part of "1" would ask the host for a dollar fifty.
    whole = w.empty() ? "0" : std::string(w);

    // Two decimals at most are sent; further digits and trailing blanks are dropped, a second
    // point or a letter makes it no amount.
    const std::string_view fraction = amount.substr(point + 1);
    std::size_t n = 0;
    while (n < fraction.size() && n < kCentsWidth && IsDigit(fraction[n])) ++n;
    const std::string_view rest = fraction.substr(n);
    const std::size_t tail = rest.find_first_not_of("0123456789");
    if (tail != std::string_view::npos && rest.find_first_not_of(' ', tail) != std::string_view::npos)
        return 0;
    cents = std::string(fraction.substr(0, n));
    cents.resize(kCentsWidth, '0');
    return 1;
}

}  // namespace pos::cr
