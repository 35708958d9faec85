// The slips of a settled, voided or reprinted check: the whole check in document mode, else one
// slip per check of a split order, with the store copy and the extra copies the tender kind and
// the terminal's copy settings call for.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Prompt shown when the single-copy option stops an order printing twice.
inline constexpr std::int16_t kPrintedOncePrompt = 59;

// Code 1 (while lines are added) refreshes the totals and in document mode prints the current
// line; other codes print the settled check. Sets the copy kind and the settlement flag the
// header reads; the nine check flags are as before when it returns.
void print_check_slips(Engine& e, std::int16_t code);
// Code 1 for the line the check-line writer just wrote (the last check line): the item road
// refreshes the totals itself once the line is written, so this dispatch does not.
void print_new_line_slips(Engine& e);
// The check with the current check number; code 4 every check whose flag is set, in check order.
void print_card_slip(Engine& e, std::int16_t code);
// One check's slip: its lines, totals, tender lines with their card details, payment lines, the
// tip and total lines, the trailer and the cut. Code 3: every check's lines and totals. The whole
// check's totals and the working line are as before when it returns.
void print_check_slip_body(Engine& e, std::int16_t code);

}  // namespace pos::engine
