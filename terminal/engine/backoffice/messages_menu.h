// The messages and lists menu of the order-open screen: the out-of-stock list, the server's mail,
// the daily specials, the global mail and the item class list.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Runs the menu until an entry that is no choice leaves it. result 1, or 2 when the specials were
// the last choice.
void run_messages_menu_run(Engine& e, std::int16_t& result);

// Shows the document lines fetched last under the heading message and waits for CLEAR; false
// when the engine was asked to stop meanwhile.
bool view_document(Engine& e, std::int16_t heading);

}  // namespace pos::engine
