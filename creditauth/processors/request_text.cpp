/*
 * Trims blanks from record fields and fits settings to a fixed width for the request builders.
 */
#include "creditauth/processors/request_text.h"

#include "creditauth/exchange/credit_record.h"

namespace pos::cr {

namespace {
constexpr std::string_view kBlanks = " \t\r\n";
}

std::string_view TrimBlanks(std::string_view s) {
    const std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // In "  12 " the first non-blank is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters
    // remain.
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

std::string TrimmedField(const std::uint8_t* record, std::size_t offset, std::size_t width) {
    return std::string(TrimBlanks(field_text(record, offset, width)));
}

std::string LastCharsZeroPadded(std::string_view held, std::size_t n) {
    if (held.size() >= n) return std::string(held.substr(held.size() - n));
    return std::string(n - held.size(), '0') + std::string(held);
}

}  // namespace pos::cr
