// The one reading of an employee number from a card swipe, for sign-on, manager sign-in and
// employee swipes alike.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// A swipe's digits before '=' from this many on make it a payment card, never an employee's.
inline constexpr int kPaymentCardDigits = 12;

// The employee number (4 characters) of a swipe of `length` characters: with '=' the 4
// characters before it, else characters 2-5 (or the 4 before a '?' at positions 5-19); a
// leading '0' becomes '1'. With an employee card prefix configured the swipe must begin with it
// (after the track's start sentinel); without one a payment card is refused.
bool employee_number_from_swipe(const Engine& e, const char* swipe, std::int16_t length, char* number);
// Takes the kept swipe (clearing it) and reads the employee number from it; false without a
// swipe or when the swipe is refused.
bool take_employee_swipe(Engine& e, char* number);

}  // namespace pos::engine
