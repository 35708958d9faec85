// An amount as the terminals write it ("   12.50", "-8.00") cut into the whole part and the cents
// that the hosts want written without a point.
#pragma once

#include <string>
#include <string_view>

namespace pos::cr {

// 1 with `whole` (leading zeros and blanks dropped, "0" when nothing is left) and `cents` (two
// characters: "00" for none, "d0" for one digit, else the first two); 0 when the text has no
// decimal point.
int SplitAmount(std::string_view amount, std::string& whole, std::string& cents);

}  // namespace pos::cr
