#include "batchtools/deposit/amount_text.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "batchtools/deposit/charge_record.h"

namespace pos::batch {

namespace {

// The American Express ranges are told by the card number's first eight characters.
constexpr size_t kAmexRangeDigits = 8;

}  // namespace

long ParseAmount(const char* text, int width) {
    // The field as a C string: a NUL inside it ends the text.
    std::string field(text, width > 0 ? strnlen(text, width) : 0);
    const size_t first = field.find_first_not_of(' ');
    field.erase(0, first == std::string::npos ? field.size() : first);
    bool negative = false;
    if (const size_t minus = field.find('-'); minus != std::string::npos) {
        negative = true;
        field.erase(minus, 1);
    }
    if (const size_t point = field.find('.'); point != std::string::npos) field.erase(point, 1);

    // The digits as they stand, up to the first other character, as the original's atol read them.
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    if (i < field.size() && field[i] == '+') ++i;
    long cents = 0;
    constexpr long kMax = std::numeric_limits<long>::max() / 10 - 9;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9' && cents <= kMax; ++i)
        cents = cents * 10 + (field[i] - '0');
    return negative ? -cents : cents;
}

std::string FormatAmount(long cents, int width) {
    const bool negative = cents < 0;
    const unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(cents) : cents;
    char hundredths[4];
    std::snprintf(hundredths, sizeof hundredths, ".%02lu", magnitude % 100);
    if (width <= 3) return hundredths;
    const size_t digits = static_cast<size_t>(width - (negative ? 4 : 3));
    // The digit count is a minimum, as printf's precision: a value wider than the field is
    // written whole, and a zero of no digits writes none ("-.05" at width 4).
    std::string whole = std::to_string(magnitude / 100);
    if (digits == 0 && whole == "0") whole.clear();
    if (whole.size() < digits) whole.insert(0, digits - whole.size(), '0');
    return (negative ? "-" : "") + whole + hundredths;
}

bool IsAmexCard(const char* charge) {
    std::string card(charge + charge_record::kCardNumber.at, charge_record::kCardNumber.len);
    const size_t first = card.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    card = card.substr(first, card.find_last_not_of(' ') - first + 1);
    if (card.size() < kAmexRangeDigits) return false;
    auto within = [&](const char* low, const char* high) {
        return std::memcmp(card.data(), low, kAmexRangeDigits) >= 0 &&
               std::memcmp(card.data(), high, kAmexRangeDigits) <= 0;
    };
    return within("34000000", "34999999") || within("37000000", "37999999");
}

}  // namespace pos::batch
