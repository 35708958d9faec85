// The nine-way option choice of the guest count and entry steps.
#pragma once

namespace pos::engine {

struct Engine;

// The option panel with the group of the current value marked: waits for a digit 1-9 (or CLEAR)
// and puts it into *digit.
void choose_digit_option_run(Engine& e, char* digit);

}  // namespace pos::engine
