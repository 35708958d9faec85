/*
 * Converts numbers to fixed-width digit texts and back, peeling digits off from the right by
 * remainder.
 */
#include "fileserver/business/shared/base40.h"

namespace pos::biz {

void number_to_base40_text(std::int32_t number, char* text4) {
    // Unsigned, so that a negative number cannot give a negative remainder and a character below
    // '0'. 41 becomes "0011".
    std::uint32_t v = static_cast<std::uint32_t>(number);
    for (int i = 3; i >= 0; --i) {
        text4[i] = static_cast<char>('0' + v % 40);
        v /= 40;
    }
}

std::int32_t base40_text_to_number(const char* text4) {
    std::int32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v * 40 + (text4[i] - '0');
    return v;
}

void number_to_decimal6_text(std::int32_t number, char* text6) {
    // A number above 999999 keeps its six lowest digits.
    std::uint32_t v = static_cast<std::uint32_t>(number);
    for (int i = 5; i >= 0; --i) {
        text6[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

std::int32_t decimal6_text_to_number(const char* text6) {
    std::int32_t v = 0;
    for (int i = 0; i < 6; ++i) v = v * 10 + (text6[i] - '0');
    return v;
}

}  // namespace pos::biz
