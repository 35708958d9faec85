// The steps that item entry's kinds share (internal to plu_item_entry.cpp and plu_item_found.cpp).
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

namespace plu_entry {

// How a step ended: most ends become the limit refusal while the overflow flag is set; a few do
// not.
enum class End { kChecked, kUnchecked };

// The item-found steps for PLU index entry `entry`.
End item_found(Engine& e, std::int16_t entry, std::uint8_t key, std::int16_t& outcome);
// The "9" codes searched for the 5 characters of the digits field (kind 11 and the preset path).
End media_search(Engine& e, std::int16_t& outcome);
// Outcome 5 with the limit text of the amount and limit computed last.
void refuse_over_limit(Engine& e, std::int16_t& outcome);

}  // namespace plu_entry
}  // namespace pos::engine
