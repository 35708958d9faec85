// Combining repeated items: with the terminal's combine option on, an item entered again with
// the same set of modifiers joins its earlier line, and in the "Rtr" return mode a re-entered
// item cancels its earlier line. The combination table (modifier_state.h) describes the item
// lines of the check; the check-line writer drives it around every line it adds.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

namespace modifiers {

inline constexpr std::int16_t kCombineReset = 0;
inline constexpr std::int16_t kCombineRegister = 1;
inline constexpr std::int16_t kCombineClose = 2;

inline constexpr char kModifierFirst[] = "ENTER Item then Mods";
inline constexpr char kNoDeleteMatch[] = "No match  for DELETE";
inline constexpr char kModifiersLimited[] = "ModifiersLimited (8)";

// mode 0 reset, 1 register the line just added, 2 close the current combination; result 1 when
// the line or item was absorbed or refused (the caller does not show it).
void enter_item_modifiers(Engine& e, std::int16_t mode, std::int16_t& result);
// Sorts the check by item number and merges it again.
void reorder_check_items(Engine& e);

}  // namespace modifiers

}  // namespace pos::engine
