// The card purchase voucher of voucher mode 5 for one copy; print_voucher_copies (card_paperwork.h)
// prints it for copies 1 and 2.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// One voucher per card tender line of the order, printed as copy kind `code` (restored on return);
// nothing outside voucher mode 5.
void print_voucher_copies(Engine& e, std::int16_t code);

}  // namespace pos::engine
