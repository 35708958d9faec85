// The out-of-stock ("86") list: the server record "008881" names up to 20 items, each marked out
// of stock in the item index while it is listed. The back office edits the list; in the "86" mode
// an item entered on an empty check is put on it or taken off.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Lists the items of the list record (read unless the server record buffer holds it): the code,
// then the 8-character description at 8.
void show_item_code_list(Engine& e);
// Puts the 5-character code into the first slot that holds it or is blank, and marks the item;
// failed 1 when the list is full or the code is no item (the record is then unchanged).
void add_item_code(Engine& e, const char* code, std::int16_t& failed);
// Blanks every slot that holds the code and unmarks the item.
void remove_item_code(Engine& e, const char* code);
// Back-office choice 2: codes typed are taken off the list when listed, else put on it; Enter
// writes the list back.
void edit_item_code_list(Engine& e);
// The item being entered goes on or off the list (handled 1) in the "86" mode on an empty check.
void toggle_item_code_list_entry_run(Engine& e, std::int16_t& handled);

}  // namespace pos::engine
