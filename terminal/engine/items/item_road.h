// The road of one item from its key to the check: the main loop's entry step on the prompt line
// (terminals with a check service level above 0), item entry with the key, and the commit that
// hands the entry record to the check-line writer and refreshes the totals. Keys and outcomes
// that are not an item's are handed back to the caller.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kEntryPrompt = 14;
inline constexpr int kEntryFieldWidth = 12;

struct ItemStep {
    std::uint8_t key = 255;            // the key that ended the entry
    std::int16_t field_outcome = -1;   // input_field's outcome
    std::int16_t item_outcome = -1;    // enter_plu_item's outcome; -1 when it did not run
    bool committed = false;            // the entry went to the check-line writer
    std::int16_t written = 1;          // add_check_line's result
};

// A new entry record, the entry step's prompt, one field of typed values; a preset or panel key
// goes on to ring_up_key.
ItemStep item_entry_step(Engine& e);
// Item entry with the key (kind 5); an accepted item, a tender-mode code and a note are committed.
ItemStep ring_up_key(Engine& e, std::uint8_t key);
// The found code, name and tax digit into the entry record, the inventory edit, the item code
// list, the modifier loop and the item discount, then add_check_line and the delivery charge; a
// written line refreshes the totals. Returns add_check_line's result (1 when another routine
// took the entry).
std::int16_t commit_item_entry(Engine& e);

}  // namespace pos::engine
