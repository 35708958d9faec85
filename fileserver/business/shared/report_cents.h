// Amount texts of the queues as whole cents, for the reports that add up a day of tenders:
// sums of floating values drift over thousands of lines, sums of cents do not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pos::biz {

// The decimal text of n characters in cents: blanks anywhere are skipped, a '-' makes it
// negative, digits after the point count as tenths and hundredths ("2.5" is 250, "12" is 1200,
// ".05" is 5); digits past the hundredths are cut; reading stops at any other character.
std::int64_t amount_text_to_cents(const char* text, std::size_t n);

// Cents as "%.2f" shows them ("10.00", "-2.50", "0.05").
std::string cents_text(std::int64_t cents);

}  // namespace pos::biz
