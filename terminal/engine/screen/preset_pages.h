// The preset panel's pages: half of a 10-column layout of preset keys (5 columns of 10), built
// from the PLU index and kept once built, and the panel of one item group's keys.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kFirstHalf = 1;
inline constexpr std::int16_t kSecondHalf = 2;
inline constexpr std::int16_t kItemGroupHalf = 4;

// A page's id: page set x 2 + half - 2. Unique for halves 1 and 2 only.
constexpr int preset_page_id(int page_set, int half) { return page_set * 2 + half - 2; }

// Builds (or takes from the cache) the current page and shows the preset panel.
void show_preset_key_page(Engine& e);
// The terminal's own preset set becomes the current layout again: after a load and at each new
// order, so that an order starts on the terminal's own page.
void take_own_preset_set(Engine& e);
// mode 1: the group number from the entry field; 2 and above: the group shown last. shown 0
// once the panel is up, 1 when nothing was shown.
void show_item_group_keys(Engine& e, std::int16_t mode, std::int16_t& shown);

namespace panels {
// The preset panel's page check (behind the check_preset_page seam): when the group of the last
// key (the group an item group header opens, or the group of the item rung) is another of the
// loaded groups, that group's keys become the current layout and out is 1 (the page is built or
// taken from the cache under the group's own page ids); otherwise out is 0. The page is always
// sent again, since the panel may have been hidden meanwhile.
void check_preset_page(Engine& e, std::int16_t& out);
}  // namespace panels

}  // namespace pos::engine
