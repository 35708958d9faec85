#include "terminal/engine/screen/item_key_list.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_entry_codes.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/shell/core/fixed_field.h"
#include "terminal/engine/screen/screen_seams.h"

namespace pos::engine {

namespace {

constexpr int kCode = 0;
constexpr int kName = 6;
// Listing kinds from 13 up list the quick list.
constexpr std::int16_t kQuickListing = 13;
constexpr std::int16_t kTopLevel = 1;

// Past the cash key and the other "91" media the list keeps blank places, so that the media keys
// line up on the tender screen.
bool left_blank(const ItemKeyList& k, const char* code) {
    if (std::memcmp(k.last_code, "91101", 5) == 0) return true;
    return std::memcmp(k.last_prefix, "91", 2) == 0 && std::memcmp(code, "91", 2) > 0;
}

}  // namespace

std::int16_t* preset_map(Engine& e) {
    ItemTables& t = e.state.items;
    bool tender = e.state.order.tender_mode == 1 && t.group_count <= 0;
    return tender ? t.tender_preset_layout : t.preset_layout().data();
}

void reset_item_key_list(Engine& e, std::int16_t mode) {
    if (e.state.loop.order_key_result == kLookUpMode) return;
    ItemKeyList& k = e.state.item_keys;
    if (mode == 1) {
        k.visible = k.count < kMostVisibleKeys ? k.count : static_cast<std::int16_t>(kMostVisibleKeys);
        return;
    }
    std::memset(k.codes, ' ', sizeof k.codes);
    std::memset(k.captions, ' ', sizeof k.captions);
    k.count = 0;
    k.visible = 0;
}

void add_item_to_key_list(Engine& e, const char* key_entry) {
    ItemEntryState& s = e.state.item;
    if (e.state.loop.order_key_result == kLookUpMode) return;
    ItemKeyList& k = e.state.item_keys;
    if (k.count == 0) {
        // A new listing starts the panel afresh: its buttons are the list's entries.
        reset_item_key_list(e, 0);
        panels::clear_preset_table(e);
    }
    if (k.count >= kItemKeyListSize) return;
    int n = ++k.count;
    char* code = k.codes[n - 1];
    char* caption = k.captions[n - 1];
    bool tender = e.state.order.tender_mode == 1;
    if (!tender && left_blank(k, key_entry + kCode)) {
        std::memset(code, ' ', 5);
        std::memset(caption, ' ', 8);
    } else {
        std::memcpy(code, key_entry + kCode, 5);
        std::memcpy(caption, key_entry + kName, 8);
        // The button's text is the key entry's first 14 characters, code and short name, as a
        // preset page's key text is the index entry's.
        add_panel_button(e, panels::kListButton, panel_key_byte(n), key_entry, 0);
    }
    if (tender) {
        preset_map(e)[n - 1] = s.found_entry;
        return;
    }
    std::memcpy(k.last_prefix, key_entry + kCode, 2);
    std::memcpy(k.last_code, key_entry + kCode, 5);
    if (s.listing_kind >= kQuickListing) {
        char r[16];
        read_plu_index(e, s.found_entry, r);
        code[0] = '+';
        shell::short_to_field(index_group(r), code + 1, 4);
    }
    if (e.state.facility.quick_list_options[1] > 0)
        store_item_key_entry(e, 0);
    else
        next_item_key_slot(e);
    if (s.listing_kind == kTopLevel) k.shown = 1;
}

}  // namespace pos::engine
