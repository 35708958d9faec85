// The modifier and seat loops: after an item is entered (and before its line is added), or for a
// line of the check chosen by the change toggle (*Cha) or the last item line with the add toggle
// (*Add, *MOD), the operator attaches modifiers, seat markers and notes. The chosen lines wait in
// table 8 (modifier_line layout) for the check-line writer.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

namespace modifiers {

inline constexpr std::int16_t kModifiersPrompt = 191;
inline constexpr std::int16_t kRequiredModifiers = 273;
inline constexpr std::int16_t kImproperEntry = 34;
inline constexpr std::int16_t kNotAcceptable = 35;
inline constexpr std::int16_t kHostFunctionPrompt = 700;
inline constexpr std::int16_t kModifierMenu = 12;
inline constexpr int kMaxModifierLines = 26;
inline constexpr int kMaxLongTextLines = 20;
inline constexpr int kFirstModifierPage = 47;  // groups 47-50 are the modifier pages 1-4

// Key bytes of the loops.
inline constexpr std::uint8_t kRemoveKey = '+';
inline constexpr std::uint8_t kPageKey = 10;
inline constexpr std::uint8_t kPageKeyAlternate = 3;
inline constexpr std::uint8_t kPageKey6 = 6;
inline constexpr std::uint8_t kRepeatKey = 14;
inline constexpr std::uint8_t kEnterKey = 13;
inline constexpr std::uint8_t kEnterKey21 = 21;
inline constexpr std::uint8_t kClearKey = 20;
inline constexpr std::uint8_t kSeatPromptKey = 15;

// After a newly entered item.
void enter_items_by_seat(Engine& e);
// For the check line the list selected (main_loop.pending_line_edit) while *Cha is on.
void change_items_by_seat(Engine& e);
// For the last item line of the check.
void add_items_by_seat(Engine& e);

}  // namespace modifiers

}  // namespace pos::engine
