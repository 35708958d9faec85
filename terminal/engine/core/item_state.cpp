/*
 * Constructors that fill with spaces the character arrays the header leaves without an
 * initialiser, so a fresh state holds no indeterminate text.
 */
#include "terminal/engine/core/item_state.h"

#include <cstring>

namespace pos::engine {

namespace {

// N comes from the array itself; a pointer will not compile.
template <std::size_t N>
void blank(char (&field)[N]) {
    std::memset(field, ' ', N);
}

}  // namespace

ItemKeyList::ItemKeyList() {
    // Two-dimensional, so blank() cannot take it: 100 codes of 5, 500 bytes.
    std::memset(codes, ' ', sizeof codes);
    std::memset(captions, ' ', sizeof captions);
}

ItemEntryState::ItemEntryState() {
    blank(entry);
    blank(digits);
    blank(work_code);
    blank(key_entry);
    blank(last_found);
    blank(pending_size_name);
    blank(options);
    blank(attributes);
    blank(prompt_panel_text);
    blank(pushed_prompt_text);
    blank(pending_quantity_line);
}

CheckTotalsState::CheckTotalsState() { blank(member_account); }


}  // namespace pos::engine
