// Item entry: turns a key or a typed code into the item entry record. One state machine with
// twelve entry kinds: the listing kinds offer the groups and items whose codes continue what was
// typed, the look-up kinds find a complete code and fill the entry record (price level, flags,
// price entry, amount, the item's price limit). Lines are not added here: the caller hands the
// finished entry record to add_check_line.
#pragma once

#include <cstdint>

#include "terminal/engine/core/item_entry_codes.h"
#include "terminal/engine/load/load_seams.h"

namespace pos::engine {

struct Engine;

// kind 1-12, the key just read (a digit, or a preset or panel key with the high bit set). Reached
// through the load's seam enter_plu_item (load_seams.h), which the preset loader calls too.
void enter_plu_item_run(Engine& e, std::int16_t kind, std::uint8_t key, std::int16_t& outcome);
// 0, or 1 for a manager-only item while the signed-on level is not 9 (message 235 shown). A
// funds-on-deposit item refreshes the totals.
void check_special_item(Engine& e, std::int16_t& outcome);

}  // namespace pos::engine
