/*
 * Turns the item key list into list buttons on the preset grid, one half of up to 50 per call,
 * using a flag kept in the engine state between calls.
 */
#include "terminal/engine/screen/preset_panel_build.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/screen_seams.h"

namespace pos::engine {

namespace {

constexpr int kHalf = ButtonPanelEntry::kButtons;
constexpr int kFirstKey = 246;

}  // namespace

void build_preset_panel(Engine& e) {
    if (e.state.keys.prompt_suppression == 1) return;
    const ItemKeyList& list = e.state.item_keys;
    std::int16_t& second = e.state.modifiers.keys.preset_second_half;
    const int count = list.count < kItemKeyListSize ? list.count : kItemKeyListSize;
    // With 80 entries and the flag at 0, this call shows 51-80 (key bytes 195 to 166) and the next
    // 1-50. A list of 50 or fewer resets the flag.
    second = count > kHalf && second == 0 ? 1 : 0;
    const int first = second ? kHalf + 1 : 1;
    const int last = second ? count : (count < kHalf ? count : kHalf);
    panels::clear_preset_table(e);
    for (int k = first; k <= last; ++k) {
        char text[PluIndexEntry::kKeyText];
        std::memset(text, ' ', sizeof text);
        std::memcpy(text, list.codes[k - 1], 5);
        std::memcpy(text + 6, list.captions[k - 1], 8);
        add_panel_button(e, panels::kListButton, static_cast<std::uint8_t>(kFirstKey - k), text, 0);
    }
    show_button_panel(e);
}

}  // namespace pos::engine
