/*
 * Cuts a name out of the swipe text held in the key state, in one of two ways. If both '!' and '='
 * are found, their positions alone decide the result and the format table is not consulted.
 * Otherwise the format records are read in order, format_fits checks their bounds and match text,
 * and the first that fits supplies the name. The result is 20 characters padded with spaces,
 * without a terminator.
 */
#include "terminal/engine/tender/card_name.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

constexpr int kCardText = 40;
constexpr int kName = 20;
constexpr int kFormats = 6;

// A card format record: match text, match position and length, name position and length.
namespace card_format {
constexpr int kMatchText = 0;
constexpr int kMatchTextSize = 12;
constexpr int kMatchPosition = 12;
constexpr int kMatchLength = 13;
constexpr int kNamePosition = 14;
constexpr int kNameLength = 15;
constexpr int kSize = 16;
}  // namespace card_format

// Positions in the record count from 1. A name at 21 with length 20 ends at character 40 and fits;
// at 22 it would run past the text and the record is refused. This check is what keeps the
// caller's copy inside both the card text and the destination.
bool format_fits(const std::uint8_t* f, const char* card) {
    int name_position = f[card_format::kNamePosition];
    int name_length = f[card_format::kNameLength];
    if (name_position < 1 || name_length < 1 || name_length > kName || name_position - 1 + name_length > kCardText)
        return false;
    int match_position = f[card_format::kMatchPosition];
    // A match position of 0 means the record has no match text to compare, so it fits on its name
    // bounds alone.
    if (match_position < 1) return true;
    int match_length = f[card_format::kMatchLength];
    if (match_length > card_format::kMatchTextSize || match_position - 1 + match_length > kCardText) return false;
    return shell::compare_field(card + match_position - 1, f + card_format::kMatchText,
                                static_cast<std::int16_t>(match_length)) == 0;
}

}  // namespace

void extract_card_name(Engine& e, char* destination) {
    const char* card = e.state.keys.card_text;
    char bang = '!';
    char equals = '=';
    int a = find_char_in_field(card, &bang, kCardText);
    int b = find_char_in_field(card, &equals, kCardText);
    if (a > 0 && b > 0) {
        std::memset(destination, ' ', kName);
        // With a at 20 and b at 5, n is 13, copied from card + 5. When '!' comes before '=', n is
        // negative and the name stays blank.
        int n = a - b - 2;
        if (n > kName) n = kName;
        if (n > 0) std::memcpy(destination, card + b, static_cast<std::size_t>(n));
        return;
    }
    for (int n = 1; n <= kFormats; ++n) {
        std::uint8_t format[card_format::kSize];
        e.state.tables.read(Role::kCardFormats, n, format);
        if (!format_fits(format, card)) continue;
        std::memset(destination, ' ', kName);
        std::memcpy(destination, card + format[card_format::kNamePosition] - 1, format[card_format::kNameLength]);
        return;
    }
}

}  // namespace pos::engine
