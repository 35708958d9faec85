/*
 * Turns an amount typed as text into whole cents using integers only, so no rounding can occur.
 */
#include "common/cardsettings/money_text.h"

#include <cctype>
#include <string>

namespace pos::cr {

bool MoneyTextCents(std::string_view text, long long& cents) {
    constexpr std::size_t kMostDigits = 15;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || text.find('.', point + 1) != std::string_view::npos) return false;
    const std::string_view whole = text.substr(0, point), fraction = text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return false;
    // Fifteen digits plus at most two filled zeros stay well within a long long.
    if (fraction.size() > 2 || whole.size() + fraction.size() > kMostDigits) return false;
    long long value = 0;
    // The third piece fills the missing decimals: "12.5" runs through "12", "5" and "0" and gives
    // 1250.
    for (const std::string_view digits : {whole, fraction, std::string_view("00").substr(fraction.size())}) {
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
    }
    // Written only on success; a refused text leaves the caller's value untouched.
    cents = value;
    return true;
}

}  // namespace pos::cr
