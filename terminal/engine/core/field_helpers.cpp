/*
 * Works on character fields whose length is a passed count, not a terminating zero, so edits
 * happen in place and never widen a field. toggle_minus_sign removes a sign itself and leaves
 * adding one to insert_minus_sign. Only trim_decimal_zero reads engine state, the amount mode.
 */
#include "terminal/engine/core/field_helpers.h"

#include <cstring>
#include <string>

#include "terminal/engine/core/engine.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

void copy_chars(const void* source, void* destination, std::int16_t n) {
    // memmove allows source and destination to overlap.
    if (n > 0) std::memmove(destination, source, static_cast<std::size_t>(n));
}

void copy_field_ex(const void* source, void* destination, std::int16_t n, int, int, int) {
    shell::move_field(source, destination, n);
}

void fill_chars(void* destination, const char* source, std::int16_t n) {
    if (n > 0) std::memset(destination, static_cast<unsigned char>(*source), static_cast<std::size_t>(n));
}

void zero_fill_blanks(char* field, std::int16_t n) {
    for (int i = 0; i < n; ++i)
        if (field[i] == ' ') field[i] = '0';
}

void strip_decimal_point(char* field, std::int16_t n) {
    int width = n > 10 ? 10 : n;
    for (int p = 0; p < width; ++p) {
        if (field[p] != '.') continue;
        // Shifting only what lies left of the point leaves the unscanned characters in place:
        // "12.50" becomes "01250".
        for (int j = p; j > 0; --j) field[j] = field[j - 1];
        field[0] = '0';
    }
}

void compress_blanks(char* text, std::int16_t n) {
    if (n <= 0) return;
    std::string out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    if (text[0] != ' ') out.push_back(' ');
    for (int i = 0; i < n; ++i) {
        if (text[i] != ' ' || out.empty() || out.back() != ' ') out.push_back(text[i]);
    }
    // The added front blank can make the text n + 1 long, and the cut then drops its last
    // character: "ABC" with n = 3 gives " AB".
    out.resize(static_cast<std::size_t>(n), ' ');
    std::memcpy(text, out.data(), static_cast<std::size_t>(n));
}

std::int16_t find_char_in_field(const char* field, const char* c, std::int16_t n) {
    for (int i = 0; i < n; ++i)
        if (field[i] == *c) return static_cast<std::int16_t>(i + 1);
    return 0;
}

void clear_words(double* values, std::int16_t n) {
    for (int i = 0; i < n; ++i) values[i] = 0.0;
}

void clear_words(std::int32_t* values, std::int16_t n) {
    for (int i = 0; i < n; ++i) values[i] = 0;
}

void insert_minus_sign(char* field, std::int16_t w) {
    if (w <= 1) return;
    // Starting at 1 keeps i - 1 inside the field: "  5.00" becomes " -5.00", while an all-blank
    // field stays blank.
    int i = 1;
    while (i < w && field[i] == ' ') ++i;
    if (i == w || field[i] == '-') return;
    field[i - 1] = '-';
}

void toggle_minus_sign(char* field, std::int16_t w) {
    int i = 0;
    while (i < w && field[i] == ' ') ++i;
    if (i < w && field[i] == '-') {
        field[i] = ' ';
        return;
    }
    insert_minus_sign(field, w);
}

void trim_decimal_zero(Engine& e, char* field, std::int16_t w) {
    if (e.state.facility.amount_mode != 2 || w < 3) return;
    // Characters w - 2 and w - 1, counted from 1.
    char& point = field[w - 3];
    if (point == '.') {
        point = ' ';
        // Only the part before the cents moves, closing the gap the point left.
        shell::right_justify_field(field, static_cast<std::int16_t>(w - 2));
    }
    // Without whole units, the cents' leading zero goes too: "     .05" passes through "      05".
    if (field[w - 3] == ' ' && field[w - 2] == '0') field[w - 2] = ' ';
}

}  // namespace pos::engine
