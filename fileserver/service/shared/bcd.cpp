/*
 * Converts between ASCII digits and packed decimal, and adds and subtracts packed fields in place.
 * Both sums walk from the last byte to the first, low nibble before high, and hand one carry or
 * borrow along in a local variable, so no state outlives a call.
 */
#include "fileserver/service/shared/bcd.h"

namespace pos::shared {

void bcd_pack(const char* digits, std::uint8_t* packed, std::uint16_t n) {
    for (int i = 0; i < n; i += 2) {
        // The mask keeps the digit's value out of its ASCII code: '7' is 0x37 and gives 7. A blank
        // (0x20) packs as 0.
        int high = digits[i] & 0x0F;
        int low = i + 1 < n ? digits[i + 1] & 0x0F : 0;
        packed[i / 2] = static_cast<std::uint8_t>(high << 4 | low);
    }
}

void bcd_unpack(const std::uint8_t* packed, char* digits, std::uint16_t n) {
    for (int i = 0; i < n; ++i) {
        std::uint8_t b = packed[i / 2];
        int nibble = i % 2 == 0 ? b >> 4 : b & 0x0F;
        digits[i] = static_cast<char>('0' + nibble);
    }
}

void bcd_add(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t n) {
    int carry = 0;
    for (int i = n - 1; i >= 0; --i) {
        // 0x19 + 0x01: 9 + 1 = 10 leaves 0 and carry 1, then 1 + 0 + 1 = 2, giving 0x20.
        int low = (destination[i] & 0x0F) + (source[i] & 0x0F) + carry;
        carry = low >= 10;
        if (carry) low -= 10;
        int high = (destination[i] >> 4) + (source[i] >> 4) + carry;
        carry = high >= 10;
        if (carry) high -= 10;
        destination[i] = static_cast<std::uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
    }
}

void bcd_subtract(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t n) {
    int borrow = 0;
    for (int i = n - 1; i >= 0; --i) {
        int low = (destination[i] & 0x0F) - (source[i] & 0x0F) - borrow;
        borrow = low < 0;
        // 0x00 - 0x01: the low nibble is -1, becomes 9 and borrows; the high nibble does the same,
        // giving 0x99 and a borrow for the byte before.
        if (borrow) low += 10;
        int high = (destination[i] >> 4) - (source[i] >> 4) - borrow;
        borrow = high < 0;
        if (borrow) high += 10;
        destination[i] = static_cast<std::uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
    }
}

}  // namespace pos::shared
