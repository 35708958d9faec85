#include "terminal/engine/screen/preset_pages.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/screen/item_key_list.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/shell/core/fixed_field.h"
#include "terminal/engine/screen/screen_seams.h"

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
// Page sets 1-99: a set's two halves have the page ids up to 198, within the cache's 200.
constexpr int kLastPageSet = 99;

// Entry p = c + 10 r of the layout is the key byte 246 - p; an empty entry a blank key.
void build_page(Engine& e, int first_column) {
    panels::clear_preset_table(e);
    for (int c = first_column; c < first_column + kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            int entry = c + 10 * r;
            char text[PluIndexEntry::kSize];
            std::memset(text, ' ', sizeof text);
            std::int16_t record = e.state.items.preset_layout()[static_cast<std::size_t>(entry - 1)];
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

// A group's keys become the layout; its pages get the group's own page ids, so that a page built
// for one group is never taken from the cache for another. Another group's page opens on its
// first half.
void take_layout(Engine& e, const PresetGroup& g) {
    ItemTables& t = e.state.items;
    PresetPageState& p = e.state.presets;
    if (t.layout_group != g.number && p.half == kSecondHalf) p.half = kFirstHalf;
    t.layout = g.keys;
    t.layout_group = g.number;
    p.page_set = static_cast<std::int16_t>(g.number >= 1 && g.number <= kLastPageSet ? g.number : 1);
}

}  // namespace

void take_own_preset_set(Engine& e) { take_layout(e, e.state.items.groups[0]); }

namespace panels {

void check_preset_page(Engine& e, std::int16_t& out) {
    out = 0;
    const ItemTables& t = e.state.items;
    const std::int16_t group = e.state.item.current_group;
    if (group < 1 || group > kLastPageSet || group == t.layout_group) return;
    // The own set first: its keys keep the numbers its look-ups could not resolve.
    for (int i = 0; i <= t.group_count && i <= kMaxGroups; ++i) {
        const PresetGroup& g = t.groups[static_cast<std::size_t>(i)];
        if (g.number != group) continue;
        take_layout(e, g);
        out = 1;
        return;
    }
}

}  // namespace panels

void show_preset_key_page(Engine& e) {
    if (e.state.facility.presets_off == 1) return;
    PresetPageState& p = e.state.presets;
    if (p.half != kFirstHalf && p.half != kSecondHalf && p.half != kItemGroupHalf) p.half = kFirstHalf;
    std::int16_t status = 0;
    check_preset_page(e, status);
    if (status == 2) return;
    // A half-4 page shares its id with another set's second half, so it is never cached.
    bool cacheable = p.half == kFirstHalf || p.half == kSecondHalf;
    int id = preset_page_id(p.page_set, p.half);
    cacheable = cacheable && id >= 1 && id <= kPageCache;
    std::int16_t restored = 0;
    if (cacheable) panels::restore_preset_page(e, kRestorePage, static_cast<std::int16_t>(id), restored);
    if (restored != 1) {
        build_page(e, p.half == kSecondHalf ? 6 : 1);
        if (cacheable) panels::restore_preset_page(e, kStorePage, static_cast<std::int16_t>(id), restored);
    }
    request_text(e, shell::REQ_LOAD_PRESET_BUTTONS, e.state.panels.preset_table.data(), pb::kPanel);
    show_preset_panel(e);
}

void show_item_group_keys(Engine& e, std::int16_t mode, std::int16_t& shown) {
    shown = 1;
    if (e.state.facility.group_keys_off == 1) return;
    PresetPageState& p = e.state.presets;
    if (mode == 1) {
        char field[kEntryField];
        std::memcpy(field, e.state.loop.entry_code, kEntryField);
        shell::right_justify_field(field, kEntryField);
        p.group_position = static_cast<std::int16_t>(group_position(e, shell::field_to_int(field + 3, 3)));
        std::memset(e.state.loop.entry_code, ' ', kEntryField);
    }
    int position = p.group_position;
    if (position < 1 || position > kSpecialItems) return;
    panels::clear_preset_table(e);
    const SpecialItem& group = e.state.items.special[static_cast<std::size_t>(position - 1)];
    for (int k = 1; k <= kSpecialItemKeys; ++k) {
        std::int16_t record = group.keys[static_cast<std::size_t>(k - 1)];
        if (record <= 0) continue;
        char text[PluIndexEntry::kSize];
        read_plu_index(e, record, text);
        add_panel_button(e, panels::kGroupButton, panel_key_byte(k), text, 0);
    }
    reset_item_key_list(e, 0);
    show_button_panel(e);
    p.half = kItemGroupHalf;
    e.state.loop.group_page = static_cast<std::int16_t>(position);
    shown = 0;
}

}  // namespace pos::engine
