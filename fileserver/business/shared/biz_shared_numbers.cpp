/*
 * Does the arithmetic and text conversion behind report figures: decimal text to numbers, numbers
 * to fixed-width fields, hour and minute sums, and blanking of zeros in a finished line. Clock
 * values are HHMM integers that are turned into minutes for the sum and back again. Parsing and
 * formatting leave their findings as flags in the ReportArea passed in.
 */
#include "fileserver/business/shared/biz_shared_numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fileserver/business/shared/biz_shared.h"
#include "common/records/field.h"
#include "platform/byte_order.h"

namespace pos::biz {

namespace {

using platform::get_i32;
using platform::put_i32;

// The whole part of a counter keeps seven digits: 9999999 plus 1 starts again at 0.
constexpr std::int32_t kCounterModulus = 10000000;

// 130 is one hour thirty, so it gives 90; a negative value keeps its sign.
std::int32_t to_minutes(std::int32_t hhmm) {
    std::int32_t a = hhmm < 0 ? -hhmm : hhmm;
    std::int32_t m = (a / 100) * 60 + a % 100;
    return hhmm < 0 ? -m : m;
}

std::int32_t to_hhmm(std::int32_t minutes) {
    std::int32_t a = minutes < 0 ? -minutes : minutes;
    std::int32_t h = (a / 60) * 100 + a % 60;
    return minutes < 0 ? -h : h;
}

void blank_all(char* line, int n, const char* text) {
    const int len = static_cast<int>(std::strlen(text));
    // Every report line passes here: the text's second byte is looked at before the whole text.
    for (int i = 0; i + len <= n; ++i) {
        // Reading the second byte requires a text of at least two characters. The search moves on
        // by one position even after a match, so a blank shared by two zeros serves both: " 0 0 "
        // is cleared completely.
        if (line[i + 1] == text[1] && std::memcmp(line + i, text, static_cast<std::size_t>(len)) == 0)
            std::memset(line + i, ' ', static_cast<std::size_t>(len));
    }
}

}  // namespace

void add_round_cents(float& a, float b) {
    float sum = a + b;
    // Half a cent is added away from zero and the rest cut off: 1.234 + 1.002 = 2.236 becomes
    // 2.241 and then 2.24.
    sum += sum >= 0 ? 0.005f : -0.005f;
    a = std::trunc(sum * 100.0f) / 100.0f;
}

// The counter is a 4-byte whole part and a 2-byte fraction, low byte first. One carry is enough
// because two fractions below 1000 add up to at most 1998: 12.750 + 0.500 gives 1250 thousandths,
// stored as 13 and 250.
void add_to_counter(std::uint8_t* counter, std::int32_t whole, std::int16_t thousandths) {
    std::int32_t w = get_i32(counter);
    std::int32_t t = static_cast<std::int16_t>(counter[4] | (counter[5] << 8)) + thousandths;
    if (t >= 1000) {
        t -= 1000;
        w += 1;
    }
    w += whole;
    if (w >= kCounterModulus) w %= kCounterModulus;
    put_i32(counter, w);
    counter[4] = static_cast<std::uint8_t>(t & 0xFF);
    counter[5] = static_cast<std::uint8_t>((t >> 8) & 0xFF);
}

std::int16_t field_to_short(const char* field, std::uint16_t n) {
    return static_cast<std::int16_t>(shared::field_to_int(field, n));
}

void parse_decimal_thousandths(ReportArea& area, const char* text, int n, std::int32_t* whole,
                               std::int16_t* thousandths) {
    std::int32_t w = 0;
    std::int32_t t = 0;
    std::int32_t place = 100;
    bool negative = false;
    bool fraction = false;
    area.decimal_point = false;
    for (int i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            fraction = true;
            area.decimal_point = true;
        } else if (c == ' ') {
            continue;
        } else if (!fraction) {
            w = w * 10 + (c - '0');
        } else {
            // The place value runs 100, 10, 1, 0, so digits after the third decimal add nothing:
            // "12.3456" gives 12 and 345.
            t += (c - '0') * place;
            place /= 10;
        }
    }
    *whole = negative ? -w : w;
    *thousandths = static_cast<std::int16_t>(t);
}

float parse_decimal_real(const char* text, int n) {
    double value = 0;
    double divisor = 1;
    bool negative = false;
    bool fraction = false;
    for (int i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '-') {
            negative = true;
            continue;
        }
        if (c == '.') {
            fraction = true;
            continue;
        }
        if (c == ' ') continue;
        int digit = c - '0';
        // One foreign character makes the whole result 0, not just the part after it; "12x" gives
        // 0.
        if (digit < 0 || digit > 9) return 0.0f;
        if (!fraction) {
            value = value * 10 + digit;
        } else {
            divisor *= 10;
            value += digit / divisor;
        }
    }
    return static_cast<float>(negative ? -value : value);
}

void fill_chars(char* field, char c, int n) {
    if (n > 0) std::memset(field, c, static_cast<std::size_t>(n));
}

void copy_bytes(const void* source, void* destination, int n) {
    auto* d = static_cast<std::uint8_t*>(destination);
    const auto* s = static_cast<const std::uint8_t*>(source);
    // Copying upwards byte by byte defines the result for overlapping areas: a destination one
    // byte above the source is filled with the first byte.
    for (int i = 0; i < n; ++i) d[i] = s[i];
}

// Builds the number in a 14-character picture with the point at position 10, then cuts out w
// characters ending at decimal d. 12.345 with d 2 and w 6 is rounded to 12.35005, laid out as
// 00000012.3500, stripped of leading zeros, and positions 7 to 12 give " 12.35".
void format_real_field(ReportArea& area, float v, int d, int w, char* destination) {
    char text[15] = "         .    ";  // positions 1-14 of the work text
    auto pos = [&text](int p) -> char& { return text[p - 1]; };
    double value = v;
    double round = 0.505;
    bool negative = false;
    if (value <= -9999999.0 || value > 9999999.0) {
        value = 0;
        // The field shows zero instead. The flag is only ever set here, so the caller has to clear
        // it before relying on it.
        area.overflow = true;
    }
    if (value < 0) {
        value = -value;
        negative = true;
    }
    if (value != 0) {
        for (int i = 0; i < d; ++i) round /= 10;
        value += round;
    }
    auto high = static_cast<long>(value / 10000);
    auto middle = static_cast<long>(value - static_cast<double>(high) * 10000);
    auto fraction =
        static_cast<long>((value - static_cast<double>(high) * 10000 - static_cast<double>(middle)) * 10000);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04ld", high % 10000);
    std::memcpy(&pos(2), digits, 4);
    std::snprintf(digits, sizeof digits, "%04ld", middle % 10000);
    std::memcpy(&pos(6), digits, 4);
    std::snprintf(digits, sizeof digits, "%04ld", fraction % 10000);
    std::memcpy(&pos(11), digits, 4);
    int last = 1;
    // Stops at the point, so a value below one has no zero before it and 0.5 shows as .50. With at
    // most seven whole digits, position 2 is always a zero, which leaves a place for the minus
    // sign.
    for (int p = 2; p <= 10 && pos(p) == '0'; ++p) {
        pos(p) = ' ';
        last = p;
    }
    if (negative) pos(last) = '-';
    // Without decimals the field ends at position 9, just before the point.
    const int start = d == 0 ? 10 - w : 10 - w + d + 1;
    for (int i = 0; i < w; ++i) {
        int p = start + i;
        destination[i] = p >= 1 && p <= 14 ? pos(p) : ' ';
    }
}

void add_hhmm(std::int32_t& a, std::int32_t b) {
    a = to_hhmm(to_minutes(a) + to_minutes(b));
}

std::int32_t elapsed_hhmm(const char*, std::int32_t start, const char*, std::int32_t end) {
    std::int32_t minutes = to_minutes(end) - to_minutes(start);
    // An end earlier than the start is taken as the next day: 2330 to 0015 is 15 - 1410 + 1440 =
    // 45 minutes. The two text arguments play no part.
    if (minutes < 0) minutes += 1440;
    return to_hhmm(minutes);
}

void blank_zero_counts(char* line, int n) {
    // The blanks on both sides keep the zero of 10 or 05 from being cleared.
    blank_all(line, n, " 0 ");
}

void blank_zero_amounts(char* line, int n) {
    blank_all(line, n, " 0.00");
    // Catches amounts written without a leading zero, as format_real_field writes them.
    blank_all(line, n, " .00");
}

}  // namespace pos::biz
