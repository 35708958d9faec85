// The value asked before an item (a quantity, or a PLU code or UPC or SKU index while a look-up
// mode is on) and the member savings list of member-priced items scanned on the check.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Asks for the next value before an item when no digits are typed yet: "ENTER Quantity" (6
// characters), or by the look-up flags "ENTER PLU Code" (5), "ENTER UPC Index" (12), "ENTER SKU
// Index" (12), the last flag set winning. A text entered becomes the typed entry (result 0); a
// quantity is pushed behind it and shown on line 1. CLEAR, an entry ended otherwise or the at
// sign give result 1 and clear the three look-up flags.
void enter_item_lookup_code_run(Engine& e, std::int16_t& result);

// Lists the member-priced item that the scanned-code entry holds (ScannerState::member_item)
// in the member savings list (table 9: the entry from record 1, its code from record 401), once
// per distinct code, while the member savings option is on.
void note_member_saving(Engine& e);

}  // namespace pos::engine
