/*
 * Takes two ports from environment variables, using the built-in default when a variable is unset
 * or is not a plain number from 1 to 65535.
 */
#include "terminal/shell/settings/feed_port.h"

#include <cstdlib>

namespace pos::shell {

namespace {

std::uint16_t port_from(std::string_view text, std::uint16_t otherwise) {
    constexpr long kHighestPort = 65535;
    // Five digits keep v at 99999 or less. "70000" passes here but fails the range test below;
    // "00080" gives 80.
    if (text.empty() || text.size() > 5) return otherwise;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return otherwise;
        v = v * 10 + (c - '0');
    }
    return v >= 1 && v <= kHighestPort ? static_cast<std::uint16_t>(v) : otherwise;
}

}  // namespace

std::uint16_t feed_port_from(std::string_view text) {
    return port_from(text, kDefaultFeedPort);
}

std::uint16_t feed_port_setting() {
    // getenv() returns null for an unset variable, and a string_view must not be built from null.
    const char* value = std::getenv(kFeedPortVariable);
    return feed_port_from(value ? std::string_view(value) : std::string_view());
}

std::uint16_t loyalty_port_setting() {
    const char* value = std::getenv(kLoyaltyPortVariable);
    return port_from(value ? std::string_view(value) : std::string_view(), kDefaultLoyaltyPort);
}

}  // namespace pos::shell
