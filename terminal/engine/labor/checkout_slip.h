// The employee's checkout from the sales record in the operator record area: the order lists
// (kinds 1 open, 2 closed), the checkout shown (3) or printed and shown (4).
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

void print_checkout_slip(Engine& e, std::int16_t kind);

}  // namespace pos::engine
