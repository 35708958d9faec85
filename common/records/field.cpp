/*
 * Converts integers to and from fixed-width character fields, and moves, compares, trims and
 * blanks such fields. A field is a pointer and a width; only terminate_field puts a terminating
 * zero into one, so the width must go with every call. The zero-filled writers share zero_padded,
 * and the readers go through read_decimal, which makes a terminated copy for strtoll.
 */
#include "common/records/field.h"

#include <cstdlib>
#include <cstring>

namespace pos::shared {
namespace {

// Writes the magnitude right-justified from the last position; returns the index of the first
// digit written. Digits that do not fit are dropped from the left.
int put_digits(std::uint32_t magnitude, char* field, int n) {
    int pos = n - 1;
    // The body runs once even for a magnitude of 0, which therefore shows as one digit; n must be
    // at least 1, which the callers check first.
    do {
        field[pos--] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && pos >= 0);
    return pos + 1;
}

std::uint32_t magnitude_of(std::int32_t v) {
    // Negating in unsigned arithmetic keeps INT32_MIN defined: it yields 2147483648, which an
    // int32_t cannot hold.
    return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}

void zero_padded(std::int32_t v, char* field, std::uint16_t n) {
    if (n == 0) return;
    std::memset(field, '0', n);
    put_digits(magnitude_of(v), field, n);
    if (v < 0) field[0] = '-';
}

void suppress_leading_zeros(char* field, std::uint16_t n) {
    // Stops before the last character so that zero still shows one 0. A minus in the first
    // position ends the loop at once, so -5 in four characters stays -005.
    for (int i = 0; i + 1 < n && field[i] == '0'; ++i) field[i] = ' ';
}

// Reads at most `limit` characters of the field as strtoll does.
long long read_decimal(const char* field, std::uint16_t n, int limit) {
    char text[17];
    int len = n > limit ? limit : n;
    std::memcpy(text, field, static_cast<std::size_t>(len));
    text[len] = '\0';
    return std::strtoll(text, nullptr, 10);
}

std::int32_t saturate(long long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace

int move_field(const void* source, void* destination, std::uint16_t n) {
    const auto* s = static_cast<const unsigned char*>(source);
    auto* d = static_cast<unsigned char*>(destination);
    for (int i = 0; i < n; ++i) d[i] = s[i];
    return n;
}

void fill_field(void* field, const char* c, std::uint16_t n) {
    std::memset(field, *c, n);
}

int compare_field(const void* a, const void* b, std::uint16_t n) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (int i = 0; i < n; ++i) {
        if (x[i] != y[i]) return int{x[i]} - int{y[i]};
    }
    return 0;
}

void left_justify_field(char* field, std::uint16_t n) {
    int blanks = 0;
    while (blanks < n && field[blanks] == ' ') ++blanks;
    if (blanks == 0) return;
    std::memmove(field, field + blanks, static_cast<std::size_t>(n - blanks));
    std::memset(field + n - blanks, ' ', static_cast<std::size_t>(blanks));
}

void blank_out_text(char* field, const char* text, std::uint16_t n) {
    std::size_t len = std::strlen(text);
    // An empty text would match everywhere and advance i by nothing, so the loop would never end.
    if (len == 0) return;
    for (std::size_t i = 0; i + len <= n;) {
        if (std::memcmp(field + i, text, len) == 0) {
            std::memset(field + i, ' ', len);
            i += len;
        } else {
            ++i;
        }
    }
}

int terminate_field(char* field, std::uint16_t n) {
    if (n == 0) return 0;
    // A field filled to its last character gives that character up for the zero: ABCD becomes ABC
    // and returns 3, while AB and two blanks returns 2.
    if (field[n - 1] != ' ') {
        field[n - 1] = '\0';
    } else {
        int end = n - 1;
        while (end > 0 && field[end - 1] == ' ') --end;
        field[end] = '\0';
    }
    return static_cast<int>(strnlen(field, n));
}

void int_to_field(std::int16_t v, char* field, std::uint16_t n) {
    if (n == 0) return;
    std::memset(field, ' ', n);
    int first = put_digits(magnitude_of(v), field, n);
    // The sign goes right before the digits, so -42 in five characters follows two blanks; when
    // the digits fill the field, it replaces the first one.
    if (v < 0) field[first > 0 ? first - 1 : 0] = '-';
}

void int_to_field_zero(std::int16_t v, char* field, std::uint16_t n) {
    zero_padded(v, field, n);
}

void int_to_field_suppress(std::int16_t v, char* field, std::uint16_t n) {
    zero_padded(v, field, n);
    suppress_leading_zeros(field, n);
}

void long_to_field(std::int32_t v, char* field, std::uint16_t n) {
    zero_padded(v, field, n);
}

void long_to_field_suppress(std::int32_t v, char* field, std::uint16_t n) {
    zero_padded(v, field, n);
    suppress_leading_zeros(field, n);
}

void cents_to_field(std::int32_t cents, char* field, std::uint16_t n) {
    if (n == 0) return;
    std::memset(field, ' ', n);
    // At most "-21474836.48": built right to left in a buffer, then its rightmost part copied.
    char text[16];
    int pos = sizeof text;
    std::uint32_t m = magnitude_of(cents);
    // Both decimals are written even when zero, but no digit precedes the point below 100: 5 gives
    // .05 and -5 gives -.05.
    text[--pos] = static_cast<char>('0' + m % 10);
    text[--pos] = static_cast<char>('0' + m / 10 % 10);
    text[--pos] = '.';
    for (m /= 100; m != 0; m /= 10) text[--pos] = static_cast<char>('0' + m % 10);
    if (cents < 0) text[--pos] = '-';
    int len = static_cast<int>(sizeof text) - pos;
    // A field too narrow keeps the rightmost characters: 123456 in five positions gives 34.56.
    int take = len < n ? len : n;
    std::memcpy(field + n - take, text + sizeof text - take, static_cast<std::size_t>(take));
}

int field_to_int(const char* field, std::uint16_t n) {
    // Nine characters hold at most 999999999, so the cast cannot overflow; characters after the
    // ninth are ignored.
    return static_cast<int>(read_decimal(field, n, 9));
}

std::int32_t field_to_long(const char* field, std::uint16_t n) {
    return saturate(read_decimal(field, n, 16));
}

std::int32_t field_to_long_strict(const char* field, std::uint16_t n) {
    // A wider field yields 0 instead of being read in part, as field_to_long does beyond 16
    // characters.
    if (n > 10) return 0;
    return saturate(read_decimal(field, n, 10));
}

void trace_stub(const char*) {}

}  // namespace pos::shared
