// The business routines' number texts: four base-40 characters ('0' + digit, so digits above 9
// are the characters after '9') and six decimal digits.
#pragma once

#include <cstdint>

namespace pos::biz {

// Digits of the number in base 40, most significant first; a number of 2 560 000 or more keeps
// its four lowest digits.
void number_to_base40_text(std::int32_t number, char* text4);
std::int32_t base40_text_to_number(const char* text4);
void number_to_decimal6_text(std::int32_t number, char* text6);
std::int32_t decimal6_text_to_number(const char* text6);

}  // namespace pos::biz
