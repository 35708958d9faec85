/*
 * Converts between fixed-width text amounts and whole cents. Both readers first drop the byte at
 * the point's position, so the remaining digits read directly as cents, and they differ only in
 * how they treat signs. The writer goes the other way, producing a seven-character column with
 * blanks for leading zeros.
 */
#include "consoletools/bqfix/amounts.h"

#include <cctype>
#include <cstdio>

namespace pos::bqfix {
namespace {

// The seven digit positions of "nnnnn.nn": the five before the point and the two after it.
constexpr int kDigitPositions = 7;
constexpr int kPointAt = 5;

// Reads eight bytes of `field` and skips index 5 without checking that it holds a point. `seven`
// needs room for eight characters, including the terminator.
void seven_positions(const std::uint8_t* field, char* seven) {
    int k = 0;
    for (int i = 0; i <= kDigitPositions; ++i) {
        if (i != kPointAt) seven[k++] = static_cast<char>(field[i]);
    }
    seven[kDigitPositions] = '\0';
}

}  // namespace

// A minus counts wherever it stands and becomes a blank, so "    1.2-" gives -12. A blank after
// the first digit ends the number, and a field without digits gives 0.
long pairing_cents(const std::uint8_t* field) {
    char seven[kDigitPositions + 1];
    seven_positions(field, seven);
    bool negative = false;
    for (int i = 0; i < kDigitPositions; ++i) {
        if (seven[i] == '-') {
            seven[i] = ' ';
            negative = true;
        }
    }
    int i = 0;
    while (i < kDigitPositions && std::isspace(static_cast<unsigned char>(seven[i]))) ++i;
    long value = 0;
    for (; i < kDigitPositions && std::isdigit(static_cast<unsigned char>(seven[i])); ++i) {
        value = value * 10 + (seven[i] - '0');
    }
    return negative ? -value : value;
}

// A sign counts only directly before the digits. A trailing minus merely ends the number, so "
// 1.2-" gives 12 here.
long plain_cents(const std::uint8_t* field) {
    char seven[kDigitPositions + 1];
    seven_positions(field, seven);
    int i = 0;
    while (i < kDigitPositions && std::isspace(static_cast<unsigned char>(seven[i]))) ++i;
    bool negative = false;
    if (i < kDigitPositions && (seven[i] == '-' || seven[i] == '+')) negative = seven[i++] == '-';
    long value = 0;
    for (; i < kDigitPositions && std::isdigit(static_cast<unsigned char>(seven[i])); ++i) {
        value = value * 10 + (seven[i] - '0');
    }
    return negative ? -value : value;
}

std::string amount_column(long cents) {
    char digits[32];
    // For -1234 this prints "-001234". The sign falls in the first character, which is not copied,
    // so it has to be put back at the end.
    std::snprintf(digits, sizeof digits, "%07ld", cents);
    // Characters 2 to 5, the point, characters 6 and 7: a wider value loses what stands before.
    std::string column{digits[1], digits[2], digits[3], digits[4], '.', digits[5], digits[6]};
    // The point stops the blanking, so 5 cents becomes "    .05" and the zero after the point
    // survives.
    for (int i = 0; i < 6 && column[i] == '0'; ++i) column[i] = ' ';
    // The sign goes in the first place, not next to the digits: -1234 gives "- 12.34".
    if (cents < 0) column[0] = '-';
    return column;
}

}  // namespace pos::bqfix
