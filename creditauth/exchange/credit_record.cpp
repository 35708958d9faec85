/*
 * Holds the byte-level helpers for the credit record: 16-bit values, keys and fixed-width texts,
 * all without shared state.
 */
#include "creditauth/exchange/credit_record.h"

#include <cstdio>
#include <cstring>

namespace pos::cr {

std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    // The high byte goes second: 258 is stored as 2, 1.
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::string credit_record_key(int terminal) {
    char head[8];
    // The remainder keeps the number within three digits, so 1007 becomes "007".
    std::snprintf(head, sizeof head, "21%03d", terminal % 1000);
    std::string key(head);
    key.resize(rec::kKeyWidth, ' ');
    return key;
}

RecordImage token_clearing_image(int terminal) {
    RecordImage image{};
    char head[24];
    std::snprintf(head, sizeof head, "21000%03d00           ", terminal % 1000);
    // 5 + 3 + 2 + 11 = 21 characters; the formatted text's NUL is left out.
    std::memcpy(image.data(), head, 21);
    return image;
}

std::string field_text(const std::uint8_t* record, std::size_t offset, std::size_t width) {
    const auto* begin = reinterpret_cast<const char*>(record + offset);
    // A full field has no NUL, so the search stops at the width.
    const void* nul = std::memchr(begin, 0, width);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - begin) : width;
    return std::string(begin, n);
}

bool is_swiped(const std::uint8_t* record) {
    return get16(record + rec::kCardInput) == 1;
}

}  // namespace pos::cr
