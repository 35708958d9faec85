// The engine's fixed-width field primitives. Engine text lives in blank-padded fields without
// terminators; these few functions run on every engine path, so they never allocate or lock.
//
// Widths and counts are 16-bit signed values: callers pass ints and only the low 16 bits count,
// which is why the parameters are std::int16_t. The file server has routines of the same names
// with slightly different rules (pos::fs); do not merge the two.
#pragma once

#include <cstdint>

namespace pos::shell {

// Copies n bytes front to back, one at a time. An overlapping copy with the destination after
// the source smears the first bytes forward; engine code relies on that, so this is not memmove.
// Returns n.
int move_field(const void* source, void* destination, std::int16_t n);

// Sets n bytes to *c.
void fill_field(void* destination, const char* c, std::int16_t n);

// n when n < 1; else the first differing byte of a minus that of b (as unsigned bytes), 0 when
// equal.
int compare_field(const void* a, const void* b, std::int16_t n);

// Formats v as "%06d" and copies the rightmost n (1-6) of those six characters. Returns 6.
int short_to_field(std::int16_t v, char* destination, std::int16_t n);

// Right-justified magnitude with leading blanks (the last position always a digit); a negative
// value gets a minus sign in front of its digits, searched from the second position.
void int_to_field(std::int16_t v, char* destination, std::int16_t n);

// Reads the first min(n, 9) characters as the standard conversion does (blanks, sign, digits).
int field_to_int(const char* field, std::int16_t n);

void left_justify_field(char* field, std::int16_t n);
void right_justify_field(char* field, std::int16_t n);

// Writes HHMMSS and MMDDYY of the process clock's local time into two 6-character fields.
// Returns the day of the week, Monday 1 to Sunday 7.
int get_clock_fields(char* time_field, char* date_field);

// b / a truncated toward zero (note the order); 0 when a or b is 0.
std::int32_t divide_ints(std::int32_t a, std::int32_t b);
// a x b, wrapping at 32 bits.
std::int32_t multiply_ints(std::int32_t a, std::int32_t b);

}  // namespace pos::shell
