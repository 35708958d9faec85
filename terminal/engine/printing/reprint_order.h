// The duplicate of an order on the receipt printer (*Dup and the main loop's print again).
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// mode 2 (*Dup): the previous order when the check is empty; mode 1: the current order again
// (transaction mode 4). result 1: the request was dealt with.
void reprint_previous_order(Engine& e, std::int16_t mode, std::int16_t& result);

}  // namespace pos::engine
