// The number and text helpers of the business routines: cents, counters of whole units and
// thousandths, decimal texts, the report number field and HHMM times. Fields are fixed-width and blank padded; nothing here fails loudly.
#pragma once

#include <cstdint>

namespace pos::biz {

struct ReportArea;

// a := a + b rounded to cents (0.005 away from zero, then the fraction of cents cut).
void add_round_cents(float& a, float b);
// A 6-byte counter: signed 32-bit whole part then signed 16-bit thousandths, little-endian. The
// thousandths carry at 1000; the whole part runs modulo 10 000 000.
void add_to_counter(std::uint8_t* counter, std::int32_t whole, std::int16_t thousandths);

// The base-40 and six-digit number texts are in base40.h.
std::int16_t field_to_short(const char* field, std::uint16_t n);

// Whole units and thousandths of a decimal text ("12.5" gives 12 and 500; "-3.25" gives -3 and
// 250: only the whole part carries the sign). Sets the area's decimal-point flag.
void parse_decimal_thousandths(ReportArea& area, const char* text, int n, std::int32_t* whole,
                               std::int16_t* thousandths);
// The value of a decimal text; 0 at the first character that is not a digit, blank, '-' or '.'.
float parse_decimal_real(const char* text, int n);

void fill_chars(char* field, char c, int n);
void copy_bytes(const void* source, void* destination, int n);

// `w` characters of the value with `d` decimals; values beyond +-9 999 999 show as 0 and set
// the area's overflow flag.
void format_real_field(ReportArea& area, float value, int d, int w, char* destination);

// a := a + b, both HHMM (signed).
void add_hhmm(std::int32_t& a, std::int32_t b);
// Minutes from start to end as HHMM; an end earlier than the start is on the next day (the
// dates are not compared).
std::int32_t elapsed_hhmm(const char* start_date, std::int32_t start, const char* end_date, std::int32_t end);

// Every " 0 " in the first n characters becomes three blanks.
void blank_zero_counts(char* line, int n);
// Every " 0.00" and " .00" becomes blanks.
void blank_zero_amounts(char* line, int n);

}  // namespace pos::biz
