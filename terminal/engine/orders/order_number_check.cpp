/*
 * Turns a typed entry into a verdict and, when it is accepted, the six-digit order number to open.
 * The entry is padded to six digits, then judged by how many are significant: class 4 has its own
 * function, the other classes use lookup tables. Only the two accepting verdicts write the output;
 * a refusal leaves the caller's buffer as it was.
 */
#include "terminal/engine/orders/order_number_check.h"

#include <cstring>

#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/orders/order_routines.h"

namespace pos::engine {

namespace {

using V = NumberVerdict;

// Rows by the count of significant digits; columns classes 1-9 (4 has rules of its own).
V table_verdict(std::int16_t c, int n, char fourth) {
    // Five digits must stop here, or the last return would judge them by the six-digit row.
    if (c < 1 || c > 9 || n == 0 || n == 5) return V::kRefused61;
    static constexpr V kShortPlain[10] = {V::kRefused61, V::kAsTyped,   V::kPrefixed,  V::kAsTyped, V::kRefused61,
                                          V::kAsTyped,   V::kRefused60, V::kRefused60, V::kAsTyped, V::kAsTyped};
    static constexpr V kShortNine[10] = {V::kRefused61, V::kPrefixed,  V::kPrefixed,  V::kPrefixed, V::kRefused61,
                                         V::kPrefixed,  V::kRefused60, V::kRefused60, V::kRefused60, V::kPrefixed};
    static constexpr V kFour[10] = {V::kRefused61, V::kRefused61, V::kRefused61, V::kRefused61, V::kRefused61,
                                    V::kAsTyped,   V::kAsTyped,   V::kRefused61, V::kNotTable,  V::kAsTyped};
    static constexpr V kSix[10] = {V::kRefused61, V::kRefused61, V::kRefused61, V::kRefused61, V::kRefused61,
                                   V::kAsTyped,   V::kAsTyped,   V::kAsTyped,   V::kNotTable,  V::kAsTyped};
    // The fourth digit can be '9' here only in a three-digit entry: class 1 opens 312 as typed,
    // but 912 under the operator's number.
    if (n <= 3) return fourth == '9' ? kShortNine[c] : kShortPlain[c];
    return n == 4 ? kFour[c] : kSix[c];
}

V individual_verdict(int n, const char* digits, const char* op) {
    if (n < 1 || n > 6) return V::kNotIndividual;
    if (n == 4) return V::kAsTyped;
    const bool shape = digits[3] == '9' || n != 3;
    if (shape && n < 4) return V::kPrefixed;
    // Operator 1001 may open 100112 but not 100212.
    if (shape && n == 6 && std::memcmp(digits, op, 4) == 0) return V::kAsTyped;
    return V::kNotIndividual;
}

}  // namespace

NumberVerdict check_order_number(std::int16_t order_class, const char* operator_number, const char* typed,
                                 char* number) {
    if (all_blank(typed, 6)) return V::kInvalid;
    char digits[6];
    std::memcpy(digits, typed, 6);
    // Right-justified, then blanks read as zeros.
    int end = 6;
    while (end > 0 && digits[end - 1] == ' ') --end;
    // "12" followed by four blanks ends up as "000012"; the two ranges can overlap, hence memmove.
    std::memmove(digits + (6 - end), digits, static_cast<std::size_t>(end));
    std::memset(digits, ' ', static_cast<std::size_t>(6 - end));
    for (char& ch : digits)
        if (ch == ' ') ch = '0';
    // Must precede the digit test, which would give kInvalid for a minus.
    if (std::memchr(digits, '-', 6) != nullptr) return V::kRefused61;
    if (find_non_digit(digits) != 0) return V::kInvalid;
    const int n = 7 - count_order_digits(digits);
    V v;
    if (order_class == 4)
        v = individual_verdict(n, digits, operator_number);
    else if (order_class == 5 && digits[3] == '9' && n == 3)
        v = V::kPrefixed;
    else
        v = table_verdict(order_class, n, digits[3]);
    if (v == V::kAsTyped) std::memcpy(number, digits, 6);
    // The hundreds digit is dropped: operator 1001 typing 912 gets 100112.
    if (v == V::kPrefixed) {
        std::memcpy(number, operator_number, 4);
        std::memcpy(number + 4, digits + 4, 2);
    }
    return v;
}

}  // namespace pos::engine
