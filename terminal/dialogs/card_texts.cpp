/*
 * Converts between the texts of the card dialogs and the values they need: amounts, swiped tracks,
 * masked card numbers and tagged fields in an answer. The functions keep no state and call one
 * another little; the amount readers share the helpers that parse a number and cut it after the
 * cents. Input that does not fit yields a fallback such as 0, an empty text or a fixed value, not
 * an error.
 */
#include "terminal/dialogs/card_texts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pos::shell::card {

namespace {
namespace texts {

// The number a text starts with (leading blanks skipped), as the C library reads it.
double number_of(std::string_view text) {
    // strtod needs a terminating NUL, which a string_view does not promise, hence the copy. A text
    // without a number gives 0.
    const std::string s(text);
    return std::strtod(s.c_str(), nullptr);
}

// A text cut after the second digit behind its first '.'; empty without a point.
std::string cut_after_cents(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) return {};
    return std::string(text.substr(0, std::min(text.size(), point + 3)));
}

// Whether a text reads as a number at all (blanks, a sign, then a digit or a point and a digit).
bool reads_as_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

}  // namespace texts
}  // namespace

// Digits without a point are cents: "1250" gives 12.50, and so does "12.50".
double amount_of(std::string_view text) {
    const double n = texts::number_of(text);
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || point == 0) return n * 0.01;
    return n;
}

// Pads to eight characters, so 12.5 becomes three blanks and "12.50"; larger amounts take more
// room.
std::string amount_text(double amount) {
    char s[64];
    std::snprintf(s, sizeof s, "%8.2f", amount);
    return s;
}

std::string eight(std::string_view text) {
    if (text.size() >= 8) return std::string(text.substr(0, 8));
    return std::string(8 - text.size(), ' ') + std::string(text);
}

// The Luhn check, from the right with every second digit doubled. For "59": 9, then 5 * 2 = 10
// adds 1 + 0, sum 10, so it passes. An empty number has sum 0 and passes too.
bool check_digit_ok(std::string_view number) {
    int sum = 0;
    bool doubled = false;
    for (std::size_t i = number.size(); i-- > 0;) {
        int d = static_cast<unsigned char>(number[i]) - '0';
        if (doubled) d *= 2;
        // Tens and units of each product (a product is at most two digits for a digit; any other
        // character adds what its code gives, as the check always did).
        sum += d / 10 + d % 10;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

// The last character is dropped whatever it is, then the text after the first ';' is kept:
// "%B1?;123=45?" gives "123=45".
std::string track2_of(std::string_view swipe) {
    if (swipe.empty()) return {};
    const std::string_view body = swipe.substr(0, swipe.size() - 1);
    const std::size_t semi = body.find(';');
    if (semi == std::string_view::npos) return std::string(body);
    return std::string(body.substr(semi + 1));
}

// The '=' must have at least eleven characters before it for the four behind it to be used;
// otherwise the fixed value is returned.
std::string track_expiry(std::string_view track) {
    const std::size_t eq = track.find('=');
    if (eq == std::string_view::npos || eq <= 10) return "1249";
    return std::string(track.substr(eq + 1, 4));
}

std::string before_equals(std::string_view track) {
    return std::string(track.substr(0, track.find('=')));
}

// A tag at the very start counts as absent. The value is sought in the ten characters after the
// tag; without a point there the result is 0 although `found` is true.
double tagged_amount(std::string_view answer_text, std::string_view tag, bool* found) {
    const std::size_t at = answer_text.find(tag);
    const bool there = at != std::string_view::npos && at > 0;
    if (found) *found = there;
    if (!there) return 0;
    const std::string value = texts::cut_after_cents(answer_text.substr(at + tag.size(), 10));
    if (value.empty()) return 0;
    return texts::number_of(value);
}

// No value means the tag is absent or starts within the first six characters; an empty text means
// nothing follows it. The text is taken three characters from the tag's start, whatever the tag's
// length.
std::optional<std::string> tagged_text(std::string_view answer_text, std::string_view tag,
                                       std::size_t width) {
    const std::size_t at = answer_text.find(tag);
    if (at == std::string_view::npos || at <= 5) return std::nullopt;
    if (at + 3 >= answer_text.size()) return std::string();
    return std::string(answer_text.substr(at + 3, width));
}

// The fee starts 14 characters from the start of "DB" and ends at a NUL. Unlike in amount_of(), a
// value without a point is taken as whole units: "3" gives 3.
double debit_fee(std::string_view answer_text) {
    const std::size_t at = answer_text.find("DB");
    if (at == std::string_view::npos || at + 14 >= answer_text.size()) return 0;
    std::string_view rest = answer_text.substr(at + 14);
    rest = rest.substr(0, rest.find('\0'));
    if (!texts::reads_as_number(rest)) return 0;
    const std::string value = texts::cut_after_cents(rest);
    return texts::number_of(value.empty() ? std::string(rest) : value);
}

// Keeps the digits between ';' and the first '=', '^' or '?': ";12345678=99?" gives "****5678".
// Four digits or fewer are all masked, and a text without digits shows four stars.
std::string shown_card_number(std::string_view text) {
    std::string_view number = text;
    const std::size_t semi = number.find(';');
    if (semi != std::string_view::npos) number = number.substr(semi + 1);
    number = number.substr(0, number.find_first_of("=^?"));
    std::string digits;
    for (char c : number)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    if (digits.empty()) return text.empty() ? std::string() : std::string(4, '*');
    if (digits.size() <= 4) return std::string(digits.size(), '*');
    return std::string(digits.size() - 4, '*') + digits.substr(digits.size() - 4);
}

// Width 4 and "ABCDEF" store "ABC" and a NUL. Bytes behind the NUL keep what they held, and width
// 0 must return first, as width - 1 would wrap.
void put_field(unsigned char* field, std::size_t width, std::string_view text) {
    if (width == 0) return;
    const std::size_t n = std::min(text.size(), width - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

}  // namespace pos::shell::card
