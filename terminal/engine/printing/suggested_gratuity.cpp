#include "terminal/engine/printing/suggested_gratuity.h"

#include <cstring>
#include <iterator>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

namespace {

namespace pr = parameter_record;

constexpr std::int16_t kGratuityPrints = 2;
// Double size halves the line to 20 characters: the caption is centred in them so that it prints
// whole (the 24-character caption lost its last letters at that width).
constexpr char kCaption[] = " Suggested Gratuity ";
static_assert(sizeof kCaption == 21);
constexpr char kDoubleSize[] = {kESC, '!', 0x31};
constexpr char kNormalSize[] = {kESC, '!', 0x00};
constexpr char kRateLine[] = "        15 % Gratuity xxx.xx            ";
static_assert(sizeof kRateLine == 41);
constexpr int kRateAt = 8;
constexpr int kAmountAt = 22;
// "xxx.xx" holds amounts below 1000.00; a larger one widens the three amounts alike to the
// right, into the blank end of the line, so that no digit is lost and the points stay in line.
constexpr int kAmountWidth = 6;
constexpr int kWidestAmount = 10;  // 9,999,999.99, the largest amount the engine edits
static_assert(kAmountAt + kWidestAmount <= 40);

struct Rate {
    const char* digits;
    double factor;
};
constexpr Rate kRates[] = {{"15", 0.15}, {"18", 0.18}, {"20", 0.20}};

}  // namespace

void print_suggested_gratuity(Engine& e) {
    const auto offset = kGratuitySwitchOffset - static_cast<int>(pr::kDigitOptions);
    if (e.state.facility.loaded.digit_options[offset] != kGratuityPrints) return;
    const double subtotal = e.state.check_totals.totals.SubTotal;
    if (!(subtotal * kRates[0].factor > 0)) return;
    print_blank_line(e);
    print_bytes(e, kDoubleSize, static_cast<std::int16_t>(100 + sizeof kDoubleSize));
    print_bytes(e, kCaption, 20);
    print_bytes(e, kNormalSize, static_cast<std::int16_t>(100 + sizeof kNormalSize));
    char widest[kWidestAmount];
    format_amount_field(e, subtotal * kRates[std::size(kRates) - 1].factor, 2, kWidestAmount, widest);
    int width = kWidestAmount;
    while (width > kAmountWidth && widest[kWidestAmount - width] == ' ') --width;
    for (const Rate& r : kRates) {
        char line[40];
        std::memcpy(line, kRateLine, sizeof line);
        std::memcpy(line + kRateAt, r.digits, 2);
        char field[kWidestAmount];
        format_amount_field(e, subtotal * r.factor, 2, static_cast<std::int16_t>(width), field);
        std::memcpy(line + kAmountAt, field, static_cast<std::size_t>(width));
        print_bytes(e, line, 40);
    }
    print_blank_line(e);
}

}  // namespace pos::engine
