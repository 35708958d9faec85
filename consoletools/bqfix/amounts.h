// The queue's 8-character amount fields ("nnnnn.nn", blanks and a '-' where the terminal put
// them) in cents, and the 7-column form the exception report prints them in.
#pragma once

#include <cstdint>
#include <string>

namespace pos::bqfix {

// The reading used to match a sale with its void: any '-' among the seven digit positions makes
// the value negative wherever it stands; digits are read after leading blanks up to the first
// other character.
long pairing_cents(const std::uint8_t* field);

// The reading used by the zero rule and the report: the seven positions as a signed number
// (leading white space, an optional sign, digits).
long plain_cents(const std::uint8_t* field);

// Seven characters: "9999.99" down to "    .00", a negative value with '-' in the first
// column. Values outside 9999.99 .. -999.99 lose their leading digits, as the report always did.
std::string amount_column(long cents);

}  // namespace pos::bqfix
