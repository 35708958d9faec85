/*
 * Turns the two registry texts into the networks and terminal bits that later access questions are
 * answered from. Each text is cut into words and each word is parsed on its own, so an unreadable
 * one goes to bad_words while its neighbours still count. The result is a plain value: a registry
 * change has no effect on it until the settings are read again.
 */
#include "termserver/server/site_access.h"

#include <arpa/inet.h>

#include <cstdlib>

namespace pos::ts {
namespace {

constexpr int kFirstControl = 4;
constexpr int kLastControl = 32;

std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n'; };
    while (i < text.size()) {
        while (i < text.size() && separator(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !separator(text[i])) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Three digits at most keep n below 1000, so it cannot overflow before the check against max.
// Signs are refused, leading zeros accepted.
bool small_number(std::string_view s, int max, int* out) {
    if (s.empty() || s.size() > 3) return false;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > max) return false;
    *out = n;
    return true;
}

// "4-7" sets bits 4 to 7 and "5" just one; "7-4", "3" and "4-" are refused. Bits are set only
// after the whole word has passed, so a refused word grants nothing.
bool parse_control(std::string_view word, std::bitset<33>* control) {
    const std::size_t dash = word.find('-');
    int first = 0, last = 0;
    if (dash == std::string_view::npos) {
        if (!small_number(word, kLastControl, &first)) return false;
        last = first;
    } else if (!small_number(word.substr(0, dash), kLastControl, &first) ||
               !small_number(word.substr(dash + 1), kLastControl, &last)) {
        return false;
    }
    if (first < kFirstControl || last < first) return false;
    for (int a = first; a <= last; ++a) control->set(static_cast<std::size_t>(a));
    return true;
}

}  // namespace

bool parse_network(std::string_view word, Ipv4Network* out) {
    const std::size_t slash = word.find('/');
    const std::string address(word.substr(0, slash));
    in_addr a{};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1) return false;
    int bits = 32;
    if (slash != std::string_view::npos && !small_number(word.substr(slash + 1), 32, &bits)) return false;
    out->address = ntohl(a.s_addr);
    // Shifting a 32-bit value by 32 is undefined, so /0 gets its zero mask, which matches every
    // address, separately. /24 shifts by 8 and gives 0xFFFFFF00.
    out->mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return true;
}

bool SiteAccess::allows_peer(const std::string& ipv4) const {
    in_addr a{};
    if (inet_pton(AF_INET, ipv4.c_str(), &a) != 1) return false;
    const std::uint32_t host = ntohl(a.s_addr);
    if ((host >> 24) == 127) return true;
    for (const Ipv4Network& n : networks)
        if (n.contains(host)) return true;
    return false;
}

SiteAccess parse_site_access(std::string_view networks, std::string_view control_terminals) {
    SiteAccess s;
    for (std::string_view w : words_of(networks)) {
        Ipv4Network n;
        if (parse_network(w, &n))
            s.networks.push_back(n);
        else
            s.bad_words.emplace_back(w);
    }
    for (std::string_view w : words_of(control_terminals)) {
        if (!parse_control(w, &s.control)) s.bad_words.emplace_back(w);
    }
    return s;
}

SiteAccess read_site_access(platform::Registry& reg) {
    const auto networks = reg.read_string(kTerminalServerKey, kTerminalNetworkValue);
    const auto control = reg.read_string(kTerminalServerKey, kControlTerminalsValue);
    // A missing value is parsed as empty text, which yields no words and so grants nothing.
    return parse_site_access(networks.value_or(""), control.value_or(""));
}

}  // namespace pos::ts
