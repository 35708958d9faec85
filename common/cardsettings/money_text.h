// Money as a person writes it, read into cents: the amounts of the credit requests and of the
// settings that bound them.
#pragma once

#include <string_view>

namespace pos::cr {

// Digits and one point, blanks (white space) around, at most two digits after the point ("12.5"
// is twelve fifty, ".50" fifty cents); false for anything else: no point, a sign, a second point,
// no digit, more than two decimals, more than fifteen digits.
bool MoneyTextCents(std::string_view text, long long& cents);

}  // namespace pos::cr
