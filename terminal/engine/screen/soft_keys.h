// The twelve soft keys of the key screen: the caption sets by screen, the function-key captions
// of the older screens, and the function-key menus. The soft-key block (12 entries of a key
// code and a 10-character caption) goes to the window side with request 50.
#pragma once

#include <array>
#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::uint8_t kEmptyKey = 255;
inline constexpr int kFunctionKeyMenuLine = 120;

// Selectors of keys 10-12: the help keys (help 30, tenth 31), the tenth key's message 598 (10);
// kNoFixedKeys leaves the keys unused; any other value gives "Down Arrow", "ShowPreset" and
// "HidePreset".
inline constexpr std::int16_t kHelpKeys = 30;
inline constexpr std::int16_t kHelpTenthKey = 31;
inline constexpr std::int16_t kNoFixedKeys = -1;

// The nine caption numbers in slot order, with the help-key and tenth-key selectors: the block
// of the function-key caption table.
void FunctionKeyCaptions(Engine& e, std::int16_t unused, const std::array<std::int16_t, 9>& captions,
                         std::int16_t help_selector, std::int16_t tenth_selector);
// Screens 1-14 of the function-key caption table; nothing for the set last selected.
void select_function_keys(Engine& e, std::int16_t screen);
// The back-office menu's screen: the keys of screen 9 and, beside them, the key that brings the
// terminal server's window (TKV_TS's) to the front, for a site whose server runs on the display
// this terminal fills.
inline constexpr std::int16_t kBackOfficeScreen = 28;
inline constexpr std::uint8_t kServerWindowKey = 1;
// Screens 1-28 (3, 5 and 14 through select_function_keys); nothing for the set last selected.
void select_soft_keys(Engine& e, std::int16_t screen);
// The block from twelve caption codes in record order, sent with request 50.
void build_soft_keys(Engine& e, const std::array<std::int16_t, 12>& codes);
// Menu N (0-7) for the next soft-key menu, or a status message on line 1.
void show_function_key_menu(Engine& e, std::int16_t number);

}  // namespace pos::engine
