// The suggested gratuity block of a check slip: a double-size caption and the 15, 18 and 20 per
// cent amounts of the slip's subtotal, printed after its payment lines.
#pragma once

namespace pos::engine {

struct Engine;

// The terminal's gratuity switch (terminal record offset 90) selects it with 2.
inline constexpr int kGratuitySwitchOffset = 90;

// Prints nothing unless the gratuity switch is 2 and 15 % of the slip's subtotal is above 0.
void print_suggested_gratuity(Engine& e);

}  // namespace pos::engine
