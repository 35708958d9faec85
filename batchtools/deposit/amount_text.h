// Amounts as the charge records and the deposit lines carry them: text with a point and two
// decimals, read into and written from whole cents.
#pragma once

#include <string>

namespace pos::batch {

// The field of `width` characters at `text`: leading blanks skipped, negative when a '-' stands
// anywhere in it (the sign dropped), the point removed, the digits read as cents ("12.34" 1234,
// "-5.00" -500, blanks 0).
long ParseAmount(const char* text, int width);

// `cents` as zero-padded text of `width` with a point and two decimals: 1234 at width 8
// "00012.34", -1234 "-0012.34"; width 3 or less only ".%02ld" of the cents.
std::string FormatAmount(long cents, int width);

// The charge's card number (bytes 45-60, blanks trimmed on both sides) begins with eight
// characters between "34000000" and "34999999" or "37000000" and "37999999".
bool IsAmexCard(const char* charge);

}  // namespace pos::batch
