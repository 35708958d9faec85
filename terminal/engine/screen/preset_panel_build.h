// The preset panel built from the item key list: the type-ahead and modifier listings offer up
// to 100 keys, of which the panel's 50 places show one half at a time.
#pragma once

namespace pos::engine {

struct Engine;

// Fills the panel with the current half of the offered keys (entry k gets the key byte 246 - k)
// and shows it; each call turns to the other half when more than 50 are offered.
void build_preset_panel(Engine& e);

}  // namespace pos::engine
