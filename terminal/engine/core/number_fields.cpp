/*
 * Converts between fixed-width character fields and numbers, and rounds amounts by editing them to
 * text and reading that text back. format_amount_field and parse_real_field are the two halves;
 * round_amount and convert_entered_amount join them through read_back, so that value and displayed
 * text agree whenever the text fits. Two engine flags carry side results: the decimal-point flag
 * describes the latest parse_real_field call only, while the overflow flag stays set once raised.
 */
#include "terminal/engine/core/number_fields.h"

#include <cmath>
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

// The edit line: a blank, 8 integer digits, '.', 4 fraction digits.
constexpr int kEditLine = 14;
constexpr int kFirstDigit = 1;
constexpr int kPoint = 9;
// Seven digits at most, so the first of the eight integer places stays blank and a minus sign has
// room in front of the number.
constexpr double kLargest = 9999999.0;

void put_digits(char* at, long long value, int n) {
    for (int i = n - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Reads an edited amount back; one whose edit lost digits to its width is read from an edit
// wide enough for every digit instead, so that the value stays right when its text cannot.
double read_back(Engine& e, double v, std::int16_t d, const char* text, std::int16_t w, bool fitted) {
    double back = 0;
    if (fitted) {
        parse_real_field(e, text, w, back);
    } else {
        char wide[kEditLine];
        // Edits the original value again, not the cut text. For 123456.78 in 8 characters the text
        // is "23456.78", yet the value read back is 123456.78.
        format_amount_field(e, v, d, kEditLine, wide);
        parse_real_field(e, wide, kEditLine, back);
    }
    return back;
}

}  // namespace

std::int32_t parse_integer_field(std::int32_t& out, const char* field, std::int16_t n) {
    out = shell::field_to_int(field, n);
    return out;
}

void parse_long_number_field(const char* field, std::int32_t& out, std::int16_t width_code) {
    // Code 6 reads "123456" as 1234 x 100 + 56; other codes read "12345" as 123 x 100 + 45.
    if (width_code == 6)
        out = shell::field_to_int(field, 4) * 100 + shell::field_to_int(field + 4, 2);
    else
        out = shell::field_to_int(field, 3) * 100 + shell::field_to_int(field + 3, 2);
}

void parse_six_digit_field(const char* field, std::int32_t& out, std::int16_t n) {
    // A length outside 1 to 6 leaves out as it was, so the caller's earlier value stands.
    if (n < 1 || n > 6) return;
    char six[6];
    std::memset(six, ' ', sizeof six);
    std::memcpy(six + 6 - n, field, static_cast<std::size_t>(n));
    shell::right_justify_field(six, 6);
    out = shell::field_to_int(six, 3) * 1000 + shell::field_to_int(six + 3, 3);
}

std::int16_t parse_real_field(Engine& e, const char* field, std::int16_t n, double& out) {
    out = 0;
    // Cleared on each call, even for an empty field, so a point from an earlier number cannot leak
    // into this one.
    e.state.numbers.decimal_point = 0;
    if (n <= 0) return 1;
    // Digits are gathered into one whole number and scaled once, so "12.345" reads as the
    // double nearest 12.345 rather than a sum of rounded tenths and hundredths.
    double digits = 0;
    double scale = 1;
    bool negative = false;
    for (int i = 0; i < n; ++i) {
        char c = field[i];
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            e.state.numbers.decimal_point = 1;
        } else if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            // Only digits after the point raise the scale: "12.345" gathers 12345 over 1000. A
            // further point changes nothing, so "1.2.3" reads as 1.23.
            if (e.state.numbers.decimal_point) scale *= 10;
        } else if (c != ' ') {
            // The number ends at anything else: a scale's CR and ETX, a unit, a letter typed
            // into an amount are no digits to add.
            break;
        }
    }
    out = digits / scale;
    if (negative) out = -out;
    // The column depends on the width alone, even when the number ended early at a foreign
    // character.
    return static_cast<std::int16_t>(n + 1);
}

bool format_amount_field(Engine& e, double v, std::int16_t d, std::int16_t w, char* destination) {
    if (w > 0) std::memset(destination, ' ', static_cast<std::size_t>(w));
    if (v == 0) return true;
    bool fits = true;
    bool negative = false;
    if (v < 0) {
        if (v <= -kLargest) {
            e.state.numbers.overflow = 1;
            fits = false;
            v = 0;
        }
        v = -v;
        negative = true;
    } else if (v > kLargest) {
        e.state.numbers.overflow = 1;
        fits = false;
        v = 0;
    }
    int decimals = d < 0 ? 0 : (d > 4 ? 4 : d);
    // Rounds by adding just over half a unit of the last decimal, after which the digits are
    // simply cut. With d = 2, 12.345 becomes 12.35001 and shows 12.35.
    v += 0.501 / std::pow(10.0, decimals);

    char line[kEditLine];
    line[0] = ' ';
    auto whole = static_cast<long long>(v);
    auto fraction = static_cast<long long>((v - static_cast<double>(whole)) * 10000.0);
    put_digits(line + kFirstDigit, whole, 8);
    line[kPoint] = '.';
    put_digits(line + kPoint + 1, fraction, 4);
    // The zero before the point is blanked as well, so 0.50 is edited as ".50".
    for (int i = kFirstDigit; i < kPoint && line[i] == '0'; ++i) line[i] = ' ';
    if (negative) {
        // The search stops at the point at the latest and starts on a blank at index 0, so there
        // is a place for the sign at first - 1.
        int first = 0;
        while (first < kEditLine && line[first] == ' ') ++first;
        line[first - 1] = '-';
    }

    int end = decimals > 0 ? kPoint + decimals : kPoint - 1;
    // The window of w characters ends at the last wanted decimal, or before the point when there
    // are none. For d = 2 and w = 8 it covers indexes 4 to 11; a wide field can make start
    // negative.
    int start = end - w + 1;
    // Anything left of the window, a digit or the minus sign, would be lost.
    for (int i = 0; i < start && i <= end; ++i)
        if (line[i] != ' ') fits = false;
    for (int i = 0; i < w; ++i) {
        int at = start + i;
        destination[i] = at >= 0 ? line[at] : ' ';
    }
    if (!fits) e.state.numbers.overflow = 1;
    return fits;
}

void round_amount(Engine& e, double& v, std::int16_t d, std::int16_t w, char* text) {
    // The text buffer has to hold the corrected width: a w of 12 writes 8 characters, not 12.
    if (w < 0 || w > 10) w = 8;
    double magnitude = std::fabs(v);
    bool fitted = format_amount_field(e, magnitude, d, w, text);
    double back = read_back(e, magnitude, d, text, w, fitted);
    bool negative = v < 0;
    // A negative amount that rounds to nothing becomes plain 0, not negative zero.
    v = negative && back != 0 ? -back : back;
    if (negative) insert_minus_sign(text, w);
}

void convert_entered_amount(Engine& e, std::int16_t mode, const char* entered, std::int16_t w,
                            std::int32_t unit_price, std::int16_t k, double& value, char* buffer) {
    // Here the buffer is the input: its number becomes the value unrounded, and the text stays as
    // entered.
    if (mode == 3) {
        parse_real_field(e, buffer, w, value);
        return;
    }
    if (mode == 1) {
        value = value / 100.0;
    } else if (mode != 2) {
        double quantity = 0;
        parse_real_field(e, entered, w, quantity);
        int places = k < 0 ? 0 : (k > 9 ? 9 : k);
        value = static_cast<double>(unit_price) / std::pow(10.0, places) * quantity;
        // A quantity typed without a point counts in hundredths: at unit price 1999 and k = 2,
        // both "150" and "1.5" give 29.985, which rounds to 29.99. The flag must be tested before
        // read_back, whose own parse overwrites it.
        if (!e.state.numbers.decimal_point) value /= 100.0;
    }
    bool fitted = format_amount_field(e, value, 2, w, buffer);
    value = read_back(e, value, 2, buffer, w, fitted);
}

}  // namespace pos::engine
