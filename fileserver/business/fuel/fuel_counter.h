// The 6-byte counters of FUEL.QUE (add_to_counter's whole part and thousandths) as one signed
// number of thousandths. A negative amount keeps its sign on both parts, so that a refund of
// -3.25 counts -3.250 and its counter reads back as what was added.
#pragma once

#include <cstdint>

namespace pos::biz {

struct ReportArea;

namespace fuel {

// whole x 1000 + thousandths.
std::int64_t counter_value(const std::uint8_t* counter);
// Adds through add_to_counter and leaves both parts with the sign of the sum and the
// thousandths within 0..999 of it.
void add_to_fuel_counter(std::uint8_t* counter, std::int64_t thousandths);
// The number of n decimal digits, -1 when one is not a digit.
int decimal_digits(const std::uint8_t* p, int n);
// The value of a decimal text in thousandths, the sign applied to the whole of it.
std::int64_t parse_thousandths(ReportArea& area, const char* text, int n);
// The blend part of an amount at a percentage, rounded to the thousandth (half away from zero).
std::int64_t blend_part(std::int64_t amount, int percentage);
// `w` characters: the whole units through format_real_field, a point and three digits; a value
// of 0 is all blanks.
void format_thousandths(ReportArea& area, std::int64_t value, int w, char* destination);

}  // namespace fuel
}  // namespace pos::biz
