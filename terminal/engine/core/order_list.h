// The order line list of the window side and its text-feed list. Rows go out as 3 digits.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kListLine = 80;
inline constexpr int kListWorkLine = 140;

// Appends a line (n <= 0: 80 characters), or replaces the pending row while one is pending.
std::uint16_t add_list_line(Engine& e, const char* text, std::int16_t n);
// The value right-justified in 6 characters as a list line.
std::uint16_t add_list_number(Engine& e, std::int16_t value);
std::uint16_t clear_list_view(Engine& e);
std::uint16_t set_list_current_row(Engine& e, std::int16_t row);
std::uint16_t select_list_row(Engine& e, std::int16_t row);
std::uint16_t refresh_list_row(Engine& e, std::int16_t row);
std::uint16_t delete_list_row(Engine& e, std::int16_t row);
// The list's colour-mark index: value - 1 as a 16-bit word.
std::uint16_t set_list_value(Engine& e, std::int16_t value);
// One line of the text-feed list (n <= 0: 80 characters); message N's first 20 characters.
std::uint16_t print_list_text(Engine& e, const char* text, std::int16_t n);
std::uint16_t print_list_message(Engine& e, std::int16_t number);

}  // namespace pos::engine
