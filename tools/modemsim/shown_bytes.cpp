#include <cctype>
#include <cstdio>

#include "tools/modemsim/modem_sim.h"

namespace pos::modemsim {
namespace {

// Long enough to be a card number; shorter runs (amounts, dates, merchant numbers cut to their
// width) are shown as they are.
constexpr std::size_t kCardDigits = 12;
constexpr std::size_t kKeptDigits = 4;

bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool is_control(unsigned char c) {
    return c < 0x20 || c >= 0x7F;
}

}  // namespace

std::string shown_bytes(const std::string& bytes) {
    std::string out;
    bool in_track = false;  // after a card number's '=': expiry and discretionary data
    bool after_card = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (is_control(c)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02x>", c);
            out += hex;
            in_track = after_card = false;
            ++i;
            continue;
        }
        if (in_track) {
            out.push_back('*');
            ++i;
            continue;
        }
        if (is_digit(bytes[i])) {
            std::size_t end = i;
            while (end < bytes.size() && is_digit(bytes[end])) ++end;
            const std::size_t n = end - i;
            if (n >= kCardDigits) {
                out.append(n - kKeptDigits, '*');
                out.append(bytes, end - kKeptDigits, kKeptDigits);
                after_card = true;
            } else {
                out.append(bytes, i, n);
                after_card = false;
            }
            i = end;
            continue;
        }
        if (c == '=' && after_card) in_track = true;
        after_card = false;
        out.push_back(static_cast<char>(c));
        ++i;
    }
    return out;
}

}  // namespace pos::modemsim
