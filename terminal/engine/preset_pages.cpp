/*
 * Fills the panel's preset table from item records and shows it, either as a page of 50 presets or
 * as the keys of one item group. A preset page is first looked for in the page cache and built
 * from the layout on a miss; group keys are built on each call. Both ways write the same preset
 * table, so each build clears it first, and both share the page state in e.state.presets. Showing
 * a group sets the half there to kItemGroupHalf, which keeps the next preset page out of the
 * cache.
 */
#include "terminal/engine/preset_pages.h"

#include <cstring>

#include "terminal/engine/engine.h"
#include "terminal/engine/item_key_list.h"
#include "terminal/engine/item_layouts.h"
#include "terminal/engine/panels.h"
#include "terminal/engine/plu_index.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

using pb = ButtonPanelEntry;

constexpr std::uint8_t kEmptyKey = 255;
constexpr int kColumns = 5;
constexpr int kRows = 10;
constexpr int kEntryField = 6;
// restore_preset_page's kinds: take a built page from the cache, or keep the page just built.
constexpr std::int16_t kRestorePage = 1;
constexpr std::int16_t kStorePage = 0;

// Entry p = c + 10 r of the layout is the key byte 246 - p; an empty entry a blank key.
void build_page(Engine& e, int first_column) {
    panels::clear_preset_table(e);
    for (int c = first_column; c < first_column + kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            // The layout is ten entries to a row: column 6 in row 2 is entry 26, stored at index
            // 25, with key byte 246 - 26 = 220.
            int entry = c + 10 * r;
            char text[PluIndexEntry::kSize];
            std::memset(text, ' ', sizeof text);
            std::int16_t record = e.state.items.preset_layout()[static_cast<std::size_t>(entry - 1)];
            // An entry without a record still adds a button, with blank text and this key, so a
            // page always puts 50 buttons in the table.
            std::uint8_t key = kEmptyKey;
            if (record > 0) {
                read_plu_index(e, record, text);
                key = panel_key_byte(entry);
            }
            add_panel_button(e, panels::kPresetButton, key, text, 0);
        }
    }
}

// The position (1-60) of a group number among the item groups; 0 when it is not one of them.
int group_position(const Engine& e, int number) {
    for (int i = 0; i < kSpecialItems; ++i)
        if (e.state.items.special[static_cast<std::size_t>(i)].group == number) return i + 1;
    return 0;
}

}  // namespace

void show_preset_key_page(Engine& e) {
    if (e.state.facility.presets_off == 1) return;
    PresetPageState& p = e.state.presets;
    // A half that is none of the three known values falls back to the first, so the page id and
    // the columns below are worked out from a valid half.
    if (p.half != kFirstHalf && p.half != kSecondHalf && p.half != kItemGroupHalf) p.half = kFirstHalf;
    std::int16_t status = 0;
    check_preset_page(e, status);
    // Status 2 ends the call before the table is touched, so the panel stays as it was.
    if (status == 2) return;
    // A half-4 page shares its id with another set's second half, so it is never cached.
    bool cacheable = p.half == kFirstHalf || p.half == kSecondHalf;
    int id = preset_page_id(p.page_set, p.half);
    cacheable = cacheable && id >= 1 && id <= kPageCache;
    std::int16_t restored = 0;
    if (cacheable) panels::restore_preset_page(e, kRestorePage, static_cast<std::int16_t>(id), restored);
    // Anything but 1 means the table does not hold the page, which covers both a cache miss and a
    // page that may not be cached.
    if (restored != 1) {
        build_page(e, p.half == kSecondHalf ? 6 : 1);
        // Storing has to come after build_page, as it keeps the table as it stands now.
        if (cacheable) panels::restore_preset_page(e, kStorePage, static_cast<std::int16_t>(id), restored);
    }
    request_text(e, shell::REQ_LOAD_PRESET_BUTTONS, e.state.panels.preset_table.data(), pb::kPanel);
    show_preset_panel(e);
}

// Mode 1 takes the group number from the entry field; other modes show the group position
// remembered from before. The sense of shown is reversed: it is 0 once the keys are up and 1 on
// each early return.
void show_item_group_keys(Engine& e, std::int16_t mode, std::int16_t& shown) {
    shown = 1;
    if (e.state.facility.group_keys_off == 1) return;
    PresetPageState& p = e.state.presets;
    if (mode == 1) {
        char field[kEntryField];
        std::memcpy(field, e.state.loop.entry_code, kEntryField);
        // The number is read from the last three of six characters: "12    " becomes "    12", of
        // which " 12" is used.
        shell::right_justify_field(field, kEntryField);
        p.group_position = static_cast<std::int16_t>(group_position(e, shell::field_to_int(field + 3, 3)));
        // The entry is cleared even when no group has that number; the position is then 0 and the
        // range check below ends the call.
        std::memset(e.state.loop.entry_code, ' ', kEntryField);
    }
    int position = p.group_position;
    if (position < 1 || position > kSpecialItems) return;
    panels::clear_preset_table(e);
    const SpecialItem& group = e.state.items.special[static_cast<std::size_t>(position - 1)];
    for (int k = 1; k <= kSpecialItemKeys; ++k) {
        std::int16_t record = group.keys[static_cast<std::size_t>(k - 1)];
        // Empty keys are skipped rather than added blank. The key byte comes from k and not from a
        // running count, so the keys after a gap keep their places.
        if (record <= 0) continue;
        char text[PluIndexEntry::kSize];
        read_plu_index(e, record, text);
        add_panel_button(e, panels::kGroupButton, panel_key_byte(k), text, 0);
    }
    reset_item_key_list(e, 0);
    show_button_panel(e);
    // The page state changes only after the panel is shown, so a refused call leaves the half and
    // the group page as they were.
    p.half = kItemGroupHalf;
    e.state.loop.group_page = static_cast<std::int16_t>(position);
    shown = 0;
}

}  // namespace pos::engine
