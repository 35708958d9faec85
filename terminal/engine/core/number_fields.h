// Numbers in and out of fixed-width fields: integers, reals and edited amounts. Amounts are
// doubles; the engine's rounding (0.501 in the place after the last decimal) is kept as it is.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// out := the integer read from the first min(n, 9) characters; also returned.
std::int32_t parse_integer_field(std::int32_t& out, const char* field, std::int16_t n);
// out := characters 1-3 x 100 + characters 4-5; width code 6: characters 1-4 x 100 + 5-6.
void parse_long_number_field(const char* field, std::int32_t& out, std::int16_t width_code);
// n from 1 to 6: the n characters right-justified in six places, read as 1-3 x 1000 + 4-6.
void parse_six_digit_field(const char* field, std::int32_t& out, std::int16_t n);

// Reads digits, one '.', blanks (skipped) and a '-' anywhere (negative) from n characters; the
// first other character ends the number. Sets the engine's decimal-point flag when a '.' was
// seen. Returns the column after the field.
std::int16_t parse_real_field(Engine& e, const char* field, std::int16_t n, double& out);

// Edits v with d decimals (0-4) right-aligned into w characters: leading zeros blank, '-' in
// front of the first significant digit, an all-blank field for exactly 0. A magnitude above
// 9,999,999 is edited as 0. Either of those, or digits that do not fit into w characters, sets
// the engine's overflow flag (it is never cleared here) and returns false.
bool format_amount_field(Engine& e, double v, std::int16_t d, std::int16_t w, char* destination);

// Rounds v to d decimals the engine's way (edit and read back) and leaves its edited text of
// width w (0-10, else 8), with a '-' for a negative value, in text.
void round_amount(Engine& e, double& v, std::int16_t d, std::int16_t w, char* text);

// Turns an entered amount into a value (mode 1 cents, 2 as is, 3 read from the buffer, other
// modes unit price / 10^k x the entered quantity) rounded to 2 decimals, with its text of width
// w in the buffer.
void convert_entered_amount(Engine& e, std::int16_t mode, const char* entered, std::int16_t w,
                            std::int32_t unit_price, std::int16_t k, double& value, char* buffer);

}  // namespace pos::engine
