// The main transaction loop: the engine's top level after program load. It opens an order
// through the order-open screen, runs the entry cycle of that order (prompt, entry step or direct
// key reading, item entry and commit, order keys, tenders, line functions) until the order is
// sent, tendered or closed, and opens the next. It returns only when the order-open screen
// answers with stop 1; the engine then ends.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

void run_main_loop(Engine& e);
// The card-key authorization's step that always succeeds: result := 1.
void always_succeed(std::int16_t& result);

}  // namespace pos::engine
