#include "terminal/shell/core/fixed_field.h"

#include <cstdlib>
#include <ctime>

#include "platform/clock.h"

namespace pos::shell {

int move_field(const void* source, void* destination, std::int16_t n) {
    const auto* s = static_cast<const unsigned char*>(source);
    auto* d = static_cast<unsigned char*>(destination);
    // Byte by byte from the front: each byte is read after the ones before it were written,
    // which is what gives an overlapping forward copy its smear.
    for (int i = 0; i < n; ++i) d[i] = s[i];
    return n;
}

void fill_field(void* destination, const char* c, std::int16_t n) {
    auto* d = static_cast<char*>(destination);
    for (int i = 0; i < n; ++i) d[i] = *c;
}

int compare_field(const void* a, const void* b, std::int16_t n) {
    if (n < 1) return n;
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (int i = 0; i < n; ++i) {
        if (x[i] != y[i]) return int{x[i]} - int{y[i]};
    }
    return 0;
}

int short_to_field(std::int16_t v, char* destination, std::int16_t n) {
    // "%06d" without the formatter: a sign takes the first of the six places.
    char six[6];
    int magnitude = v < 0 ? -int{v} : int{v};
    for (int i = 5; i >= 0; --i) {
        six[i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (v < 0) six[0] = '-';
    int width = n > 6 ? 6 : n;
    for (int i = 0; i < width; ++i) destination[i] = six[6 - width + i];
    return 6;
}

void int_to_field(std::int16_t v, char* destination, std::int16_t n) {
    if (n < 1) return;
    int magnitude = v < 0 ? -int{v} : int{v};
    int pos = n - 1;
    do {
        destination[pos--] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && pos >= 0);
    for (; pos >= 0; --pos) destination[pos] = ' ';
    if (v >= 0 || n < 2) return;  // a one-character field has no room for the sign
    // 0-based: look at positions 1 .. n-2 for the first digit; the sign goes in front of it.
    int first = 1;
    while (first <= n - 2 && destination[first] == ' ') ++first;
    destination[first - 1] = '-';
}

int field_to_int(const char* field, std::int16_t n) {
    char text[10];
    int len = n < 0 ? 0 : (n > 9 ? 9 : n);
    for (int i = 0; i < len; ++i) text[i] = field[i];
    text[len] = '\0';
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

void left_justify_field(char* field, std::int16_t n) {
    if (n < 1 || field[0] != ' ') return;
    int blanks = 0;
    while (blanks < n && field[blanks] == ' ') ++blanks;
    for (int i = blanks; i < n; ++i) field[i - blanks] = field[i];
    for (int i = n - blanks; i < n; ++i) field[i] = ' ';
}

void right_justify_field(char* field, std::int16_t n) {
    if (n < 1 || field[n - 1] != ' ') return;
    int blanks = 0;
    while (blanks < n && field[n - 1 - blanks] == ' ') ++blanks;
    for (int i = n - 1 - blanks; i >= 0; --i) field[i + blanks] = field[i];
    for (int i = 0; i < blanks; ++i) field[i] = ' ';
}

int get_clock_fields(char* time_field, char* date_field) {
    std::tm tm = platform::local_now();
    short_to_field(static_cast<std::int16_t>(tm.tm_hour), time_field, 2);
    short_to_field(static_cast<std::int16_t>(tm.tm_min), time_field + 2, 2);
    short_to_field(static_cast<std::int16_t>(tm.tm_sec), time_field + 4, 2);
    short_to_field(static_cast<std::int16_t>(tm.tm_mon + 1), date_field, 2);
    short_to_field(static_cast<std::int16_t>(tm.tm_mday), date_field + 2, 2);
    short_to_field(static_cast<std::int16_t>(tm.tm_year % 100), date_field + 4, 2);
    return tm.tm_wday == 0 ? 7 : tm.tm_wday;
}

std::int32_t divide_ints(std::int32_t a, std::int32_t b) {
    if (a == 0 || b == 0) return 0;
    // Through 64 bits so that INT32_MIN / -1 wraps instead of trapping.
    return static_cast<std::int32_t>(std::int64_t{b} / std::int64_t{a});
}

std::int32_t multiply_ints(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace pos::shell
