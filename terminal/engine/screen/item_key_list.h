// The keys the type-ahead search offers on the preset panel: up to 100 codes with their captions.
// Entry n becomes panel button n with the key byte 246 - n.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kMostVisibleKeys = 15;

// The key byte of list entry, preset page entry or item group slot n (1-100).
constexpr std::uint8_t panel_key_byte(int n) { return static_cast<std::uint8_t>(246 - n); }
// The entry a panel key byte stands for.
constexpr int panel_key_entry(std::uint8_t key) { return 246 - key; }

// Mode 1: the visible count becomes the count, at most 15; other modes empty the list. Nothing
// while the preset loaders look codes up.
void reset_item_key_list(Engine& e, std::int16_t mode);
// Offers a 27-character key entry (code in columns 1-5, short name in 7-14).
void add_item_to_key_list(Engine& e, const char* key_entry);
// The preset map the preset keys read: the tender map on the tender screen when the load found
// no groups, else the current preset layout.
std::int16_t* preset_map(Engine& e);

}  // namespace pos::engine
