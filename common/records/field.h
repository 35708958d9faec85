// Fixed-width text fields of the data base, queues and business routines: blank padded, no
// terminator. Widths are unsigned 16-bit values (std::uint16_t); n = 0 leaves a field as it is.
// The terminal engine has routines of the same names with slightly different rules
// (pos::shell); these are the file server's.
#pragma once

#include <cstdint>

namespace pos::shared {

// Copies n bytes forward, first byte first. Returns n.
int move_field(const void* source, void* destination, std::uint16_t n);
// Sets n bytes to *c.
void fill_field(void* field, const char* c, std::uint16_t n);
// Difference of the first unequal pair of unsigned bytes (a minus b); 0 when equal or n = 0.
int compare_field(const void* a, const void* b, std::uint16_t n);

// Removes the leading blanks, moves the text to the front and blanks the rest.
void left_justify_field(char* field, std::uint16_t n);
// Blanks every occurrence of `text` (NUL-terminated, not empty) within the first n characters.
void blank_out_text(char* field, const char* text, std::uint16_t n);
// Makes a field whose last byte is kept for a terminator a NUL-terminated text: a nonblank last
// byte becomes NUL, else the NUL follows the last nonblank character. Returns the text's length.
int terminate_field(char* field, std::uint16_t n);

// Right-justified digits, leading blanks; '-' just before the first digit, or in the first
// position when the digits fill the field. Digits that do not fit are lost from the left.
void int_to_field(std::int16_t v, char* field, std::uint16_t n);
// n digits with leading zeros; a negative value has '-' in place of its first digit.
void int_to_field_zero(std::int16_t v, char* field, std::uint16_t n);
// int_to_field_zero, then leading zeros blanked (the last digit kept; a negative value keeps them).
void int_to_field_suppress(std::int16_t v, char* field, std::uint16_t n);
void long_to_field(std::int32_t v, char* field, std::uint16_t n);
void long_to_field_suppress(std::int32_t v, char* field, std::uint16_t n);
// Amount in cents, right-justified with a point before the last two digits ("1.23", ".05",
// ".00"); leftmost characters that do not fit are dropped. A negative amount carries '-' just
// before its first character.
void cents_to_field(std::int32_t cents, char* field, std::uint16_t n);

// Decimal value of the first n characters (at most 9): leading blanks, an optional sign, digits
// up to the first other character; 0 without digits.
int field_to_int(const char* field, std::uint16_t n);
// The same over at most 16 characters; a value beyond 32 bits saturates.
std::int32_t field_to_long(const char* field, std::uint16_t n);
// The same over n characters; 0 when n is above 10.
std::int32_t field_to_long_strict(const char* field, std::uint16_t n);

// Debugging hook kept for callers; does nothing.
void trace_stub(const char* text);

}  // namespace pos::shared
