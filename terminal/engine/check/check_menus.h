// The check options panel: the edits panel of the key screen filled with the choices for a
// check line (void, hold, reverse, the split check it goes to) or with the item discount menu,
// shown until the operator presses one of its keys. The split-check summary, the pending server
// lines and the customer history that come with the orders are loop_seams.h's.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The colours of every option key: the panel's own (black on white).
inline constexpr std::uint32_t kOptionTextColour = 0x00010101;
inline constexpr std::uint32_t kOptionFaceColour = 0x00FFFFFF;
inline constexpr std::uint8_t kOptionNoKey = 255;

// Check types 1, 2 and 4: the line options.
inline constexpr std::int16_t kOptionsSentLine = 1;
inline constexpr std::int16_t kOptionsSplitOnly = 2;
inline constexpr std::int16_t kOptionsAsShown = 3;
inline constexpr std::int16_t kOptionsLine = 4;
// Types 5 and 6: the item discount menu (6 from the tender screen).
inline constexpr std::int16_t kOptionsItemDiscount = 5;
inline constexpr std::int16_t kOptionsTenderDiscount = 6;

// Builds the panel for the type (type 3 keeps the captions as they are), loads and shows it,
// and keeps the key the operator pressed (CheckOptionsState::choice).
void show_check_options(Engine& e, std::int16_t type);
void build_check_option_captions(Engine& e, std::int16_t type);
void build_item_discount_captions(Engine& e, std::int16_t type);
void run_options_window(Engine& e);
void open_check_options_panel(Engine& e);

}  // namespace pos::engine
