#include "creditauth/exchange/split_amount.h"

#include <algorithm>

namespace pos::cr {

namespace {
constexpr std::size_t kCentsWidth = 2;
}

int SplitAmount(std::string_view amount, std::string& whole, std::string& cents) {
    const std::size_t point = amount.find('.');
    if (point == std::string_view::npos) return 0;

    std::string_view w = amount.substr(0, point);
    w.remove_prefix(std::min(w.find_first_not_of("0 "), w.size()));
    // Fifty cents is "0" and "50": a whole part of "1" would ask the host for a dollar fifty.
    whole = w.empty() ? "0" : std::string(w);

    cents = std::string(amount.substr(point + 1, kCentsWidth));
    cents.resize(kCentsWidth, '0');
    return 1;
}

}  // namespace pos::cr
