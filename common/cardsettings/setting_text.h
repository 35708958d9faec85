// The text rules of the credit settings: how a registry text is trimmed, when it is a switch that
// is on, how a number is taken from it, and the fixed-width forms the settings are held in.
#pragma once

#include <string>
#include <string_view>

namespace pos::cr {

// `text` without blanks (white space) on either side.
std::string TrimBlanks(std::string_view text);

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// A switch is on when its text is "YES", without regard to case.
bool IsSwitchOn(std::string_view text);

// The decimal number of the text's leading digits; 0 when there are none (a sign is no digit).
// A number beyond int's range reads as the largest int.
int LeadingNumber(std::string_view text);

// "%n.ns": the first n characters, a shorter text right-aligned in n positions with blanks.
std::string RightInWidth(std::string_view text, int n);
// "%-n.ns": the first n characters, a shorter text filled on the right with blanks.
std::string LeftInWidth(std::string_view text, int n);
// At most the first n characters.
std::string FirstChars(std::string_view text, int n);

}  // namespace pos::cr
