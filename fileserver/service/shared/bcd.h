// Packed decimal of the totals: two digits a byte, high nibble first, most significant byte
// first, no sign. Sums wrap at the field's width (ten's complement), as the totals expect.
#pragma once

#include <cstdint>

namespace pos::shared {

// Packs n ASCII digits; for an odd n the last byte holds the last digit high and 0 low.
void bcd_pack(const char* digits, std::uint8_t* packed, std::uint16_t n);
// Unpacks n digits as '0' + nibble, high nibble first.
void bcd_unpack(const std::uint8_t* packed, char* digits, std::uint16_t n);
// destination := destination + source over n bytes; a carry out of the first byte is lost.
void bcd_add(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t n);
// destination := destination - source over n bytes (note the order: destination first); a
// borrow out of the first byte is lost, leaving the ten's complement.
void bcd_subtract(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t n);

}  // namespace pos::shared
