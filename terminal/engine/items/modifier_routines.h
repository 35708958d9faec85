// Puts the modifier and seat loops, the combining of repeated items, the seat and note prompt,
// the check's ID, age and tax keys, the item display, the split checks and the open-order
// chooser behind the engine's seams.
#pragma once

namespace pos::engine {

struct Engine;

void install_modifier_routines(Engine& e);

}  // namespace pos::engine
