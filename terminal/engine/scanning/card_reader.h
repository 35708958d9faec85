// The magnetic-stripe card reader of the device library, read through the bridge (requests 23,
// 25 and 24), and card text that another path hands over to the engine.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Takes handed-over card text at once, else polls the reader once every 1001 calls: unlocks it
// (up to 10 attempts), asks for a swipe (up to 5 polls), takes the track block and locks the
// reader again. Track 2's first 40 characters become the swipe text (KeyEntryState::card_text,
// its count the swipe length); the block is wiped once read. out := 1 for handed-over text,
// else the reader's last read status (0 or less: nothing was read).
void read_card_swipe(Engine& e, std::int16_t kind, std::int16_t& out);

}  // namespace pos::engine
