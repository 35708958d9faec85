/*
 * Converts between decimal text and whole cents using integer arithmetic alone.
 */
#include "fileserver/business/shared/report_cents.h"

#include <cstdio>

namespace pos::biz {

std::int64_t amount_text_to_cents(const char* text, std::size_t n) {
    std::int64_t whole = 0;
    int fraction = 0, fraction_digits = 0;
    bool negative = false, point = false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        if (c == '-') {
            negative = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (!point) {
                // whole stops growing at twelve digits, so whole * 100 stays far inside 64 bits.
                if (whole < 100000000000LL) whole = whole * 10 + (c - '0');
            } else if (fraction_digits < 2) {
                fraction = fraction * 10 + (c - '0');
                ++fraction_digits;
            }
        } else {
            // A second point also ends the reading: "1.2.3" gives 120.
            break;
        }
    }
    if (fraction_digits == 1) fraction *= 10;
    const std::int64_t cents = whole * 100 + fraction;
    // The sign is applied last, so "-0.50" gives -50 although its whole part is 0.
    return negative ? -cents : cents;
}

std::string cents_text(std::int64_t cents) {
    // The sign is split off before dividing, so -5 shows as "-0.05"; -5 / 100 alone would lose it.
    const bool negative = cents < 0;
    const std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-cents) : static_cast<std::uint64_t>(cents);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "", static_cast<unsigned long long>(magnitude / 100),
                  static_cast<unsigned long long>(magnitude % 100));
    return text;
}

}  // namespace pos::biz
