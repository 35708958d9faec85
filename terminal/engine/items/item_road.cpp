/*
 * Takes one item from the entry prompt to a check line. item_entry_step blanks the entry record
 * and reads the field, ring_up_key runs item entry with the key that ended it, and
 * commit_item_entry completes the record and has it written. The steps share the state in
 * e.state.item, so the commit relies on what item entry left there.
 */
#include "terminal/engine/items/item_road.h"

#include <cstring>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/entry_step.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/items/plu_item_entry.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {

namespace {

using er = ItemEntryRecord;

constexpr int kDigitsName = 6;
constexpr int kDigitsTax = 15;

bool blank(const char* f, int n) {
    for (int i = 0; i < n; ++i)
        if (f[i] != ' ') return false;
    return true;
}

}  // namespace

ItemStep item_entry_step(Engine& e) {
    ItemEntryState& s = e.state.item;
    KeyEntryState& k = e.state.keys;
    std::memset(s.entry, ' ', sizeof s.entry);
    s.entry[er::kCount] = '1';
    prepare_entry_step(e, 1);
    k.entry_step = 1;
    ItemStep step;
    char* text = e.state.text.work_line;
    std::int16_t length = 0;
    input_field(e, step.key, kEntryFieldWidth, kEntryPrompt, kFieldDigitsOrScan, text, length, step.field_outcome);
    // After a preset-key outcome, keys 128 to 254 go on: 130 does, while 65 or 255 returns to the
    // caller with item_outcome still -1.
    if (step.field_outcome != kFieldPresetKey || step.key < 128 || step.key == 255) return step;
    // The typed values go with the key: the newest in the entry field, the earlier ones in the
    // long entry field where the field left them.
    std::memcpy(k.current_entry, text, kEntryFieldWidth);
    k.current_entry_length = length;
    ItemStep item = ring_up_key(e, step.key);
    // ring_up_key starts a new ItemStep, so without this copy the field's outcome would read -1.
    item.field_outcome = step.field_outcome;
    return item;
}

ItemStep ring_up_key(Engine& e, std::uint8_t key) {
    ItemStep step;
    step.key = key;
    enter_plu_item(e, kEntryLookUp, key, step.item_outcome);
    std::int16_t o = step.item_outcome;
    bool accepted = o == kItemDone || o > 19;
    // An item whose preset group asks for more digits goes on to the quantity prompts instead.
    if (accepted && e.state.items.preset_group_mode > 0) return step;
    if (accepted || o == kItemTenderCode || o == kItemNote) {
        step.committed = true;
        step.written = commit_item_entry(e);
    }
    return step;
}

std::int16_t commit_item_entry(Engine& e) {
    ItemEntryState& s = e.state.item;
    std::memcpy(s.entry + er::kCode, s.digits, 5);
    // All eight characters must be blank before the found name goes in, so a description set
    // earlier is kept.
    if (blank(s.entry + er::kDescription, 8)) std::memcpy(s.entry + er::kDescription, s.digits + kDigitsName, 8);
    if (s.digits[kDigitsTax] != ' ') s.entry[er::kTaxDigit] = s.digits[kDigitsTax];
    std::int16_t handled = 0;
    if (s.inventory_view == 1) edit_inventory_item(e, 2, handled);
    // A 1 ends the commit before any line is added; any other value is passed on unchanged to the
    // next routine.
    if (handled == 1) return kLineRefused;
    toggle_item_code_list_entry(e, handled);
    if (handled == 1) return kLineRefused;
    enter_items_by_seat(e);
    choose_item_discount(e, 1);
    // Preset to refused, so a writer that leaves it alone triggers no totals refresh.
    std::int16_t written = kLineRefused;
    add_check_line(e, written);
    add_delivery_charge(e, 1);
    if (written == kLineWritten) refresh_check_totals(e, 0);
    return written;
}

}  // namespace pos::engine
