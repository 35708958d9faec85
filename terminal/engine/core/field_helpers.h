// The engine's own field routines beside the shell core's primitives: copying, filling,
// searching and reshaping fixed-width text fields. Counts and widths are 16-bit; a count of 0 or
// less does nothing.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

void copy_chars(const void* source, void* destination, std::int16_t n);
// move_field with n; the three further arguments of the original call are not used.
void copy_field_ex(const void* source, void* destination, std::int16_t n, int, int, int);
void fill_chars(void* destination, const char* source, std::int16_t n);

// Every blank among the first n characters becomes '0'.
void zero_fill_blanks(char* field, std::int16_t n);
// Removes every '.' of the first n (at most 10) characters; what stood left of it moves one
// place right and '0' fills from the left.
void strip_decimal_point(char* field, std::int16_t n);
// Collapses runs of blanks to one, puts one blank in front when the text does not start with
// one, and writes the result back blank padded and cut to n characters.
void compress_blanks(char* text, std::int16_t n);
// 1-based position of the first *c among the n characters; 0 when absent.
std::int16_t find_char_in_field(const char* field, const char* c, std::int16_t n);
void clear_words(double* values, std::int16_t n);
void clear_words(std::int32_t* values, std::int16_t n);

// Puts '-' in front of the number in a right-aligned field of width w (see the definition).
void insert_minus_sign(char* field, std::int16_t w);
// Negates the number in a right-aligned field of width w: a field that carries a minus sign
// loses it, any other gets one (insert_minus_sign).
void toggle_minus_sign(char* field, std::int16_t w);
// With amount mode 2 only: drops the decimal point of an edited amount of width w and closes
// the gap ("   12.50" becomes "    1250", "     .05" becomes "       5").
void trim_decimal_zero(Engine& e, char* field, std::int16_t w);

}  // namespace pos::engine
