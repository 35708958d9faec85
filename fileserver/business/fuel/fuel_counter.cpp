/*
 * Does the fuel sums in whole thousandths held in 64 bits. Posting parses a sale line's texts,
 * splits the amount into its blend part and the rest, and adds the results to the six-byte
 * counters; format_thousandths turns such a number back into text.
 */
#include "fileserver/business/fuel/fuel_counter.h"

#include <cstdio>
#include <cstring>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/shared/biz_shared_numbers.h"
#include "platform/byte_order.h"

namespace pos::biz::fuel {

// Four bytes of whole units, then two of thousandths: -3 and -250 give -3250.
std::int64_t counter_value(const std::uint8_t* counter) {
    return static_cast<std::int64_t>(platform::get_i32(counter)) * 1000 + platform::get_i16(counter + 4);
}

void add_to_fuel_counter(std::uint8_t* counter, std::int64_t thousandths) {
    add_to_counter(counter, static_cast<std::int32_t>(thousandths / 1000), static_cast<std::int16_t>(thousandths % 1000));
    // add_to_counter carries only upwards: a negative part would leave the thousandths outside
    // -999..999 after a few refunds.
    const std::int64_t sum = counter_value(counter);
    // Splitting the sum anew gives both parts one sign: 5 and 100 less 0.300 becomes 5 and -200,
    // is 4800 in all and is stored as 4 and 800.
    platform::put_i32(counter, static_cast<std::int32_t>(sum / 1000));
    platform::put_i16(counter + 4, static_cast<std::int16_t>(sum % 1000));
}

int decimal_digits(const std::uint8_t* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

std::int64_t parse_thousandths(ReportArea& area, const char* text, int n) {
    std::int32_t whole = 0;
    std::int16_t thousandths = 0;
    parse_decimal_thousandths(area, text, n, &whole, &thousandths);
    // The parse gives the sign to the whole part only ("-3.25" is -3 and 250; "-0.50" is 0 and 500).
    const bool negative = std::memchr(text, '-', static_cast<std::size_t>(n)) != nullptr;
    // The sign is taken off and put back over both parts: "-3.25" gives 3 x 1000 + 250, then
    // -3250.
    const std::int64_t magnitude = (whole < 0 ? -static_cast<std::int64_t>(whole) : whole) * 1000 + thousandths;
    return negative ? -magnitude : magnitude;
}

std::int64_t blend_part(std::int64_t amount, int percentage) {
    // At 50 percent 333 gives 16650, with 50 added 167; -333 gives -167.
    const std::int64_t hundredfold = amount * percentage;
    return hundredfold >= 0 ? (hundredfold + 50) / 100 : -((-hundredfold + 50) / 100);
}

void format_thousandths(ReportArea& area, std::int64_t value, int w, char* destination) {
    std::memset(destination, ' ', static_cast<std::size_t>(w));
    if (value == 0 || w < 6) return;
    const bool negative = value < 0;
    const std::int64_t magnitude = negative ? -value : value;
    const int whole_width = w - 4;
    char* whole = destination;
    format_real_field(area, static_cast<float>(magnitude / 1000), 0, whole_width, whole);
    // Below one unit a zero stands before the point: 500 in eight places is "   0.500".
    if (magnitude < 1000) whole[whole_width - 1] = '0';
    if (negative) {
        int first = 0;
        while (first < whole_width && whole[first] == ' ') ++first;
        if (first > 0) whole[first - 1] = '-';
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(magnitude % 1000));
    std::memcpy(destination + whole_width, fraction, 4);
}

}  // namespace pos::biz::fuel
