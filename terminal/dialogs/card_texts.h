// The texts the card dialogs share: amounts as the operator types them, the card number's check
// digit, track 2 out of a swipe, its card number and expiry, the tagged values of the credit
// program's answer text, and card data as the screen may show it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pos::shell::card {

// An amount text read as a number (0 when it does not start as one); without a '.' at a position
// above 0 the number is in cents.
double amount_of(std::string_view text);
// "%8.2f".
std::string amount_text(double amount);
// The text cut or blank padded on the left to 8 characters ("%8.8s").
std::string eight(std::string_view text);

// The check digit test over every character of a card number (each its code less '0'; from the
// right the weights 1, 2, 1, 2, ...; each product adds its tens and units): true when the sum is
// a multiple of 10. An empty number passes.
bool check_digit_ok(std::string_view number);

// Track 2 out of a reader's text: after its first ';' up to and without its last character (the
// end sentinel), or without a ';' the whole text less its last character.
std::string track2_of(std::string_view swipe);
// The four characters after the first '=' of a track when that '=' stands above position 10,
// else "1249".
std::string track_expiry(std::string_view track);
// The text before the first '=' (all of it without one).
std::string before_equals(std::string_view track);

// The 10 characters after `tag` ("B1", "B3", "B4") found at a position above 0, cut after the
// second digit behind their '.', read as a number; 0 when the tag or the point is missing.
// found tells whether the tag was there.
double tagged_amount(std::string_view answer_text, std::string_view tag, bool* found = nullptr);
// The `width` characters that start 3 positions after `tag` found at a position above 5 ("SV",
// "DB", "CK"); nullopt when it is not there.
std::optional<std::string> tagged_text(std::string_view answer_text, std::string_view tag, std::size_t width);
// The number that starts 14 characters after "DB" (a debit answer's fee), cut after the second
// digit behind its '.'; 0 without "DB" or when it does not read as a number.
double debit_fee(std::string_view answer_text);

// A card number, track or reader text as the screen shows it: the card number's last four
// digits behind '*'s, nothing of the rest ("" for an empty text).
std::string shown_card_number(std::string_view text);

// Copies at most `width` - 1 characters of `text` into `field` and ends it with a NUL (the rest of
// the field as it was).
void put_field(unsigned char* field, std::size_t width, std::string_view text);

}  // namespace pos::shell::card
