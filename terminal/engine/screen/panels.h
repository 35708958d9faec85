// The engine side of the key screen's panels: the preset grid, the Active panel, the sale
// panel, the numeric keypad and the on-screen keyboard, the table map and the card status
// lines. The routines that earlier services reach through the engine's seams (hide_keypad,
// set_keypad_prompt, update_active_panel, ...) are built here under the same names in
// namespace panels; install_panel_routines puts them and the cash drawer behind those seams
// (the idle housekeeping, which reads the servers, is the loop's: housekeeping.h).
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

namespace panels {

void create_keypad(Engine& e);
void hide_keypad(Engine& e);
void show_keypad(Engine& e);
// Mode and message N: 999 blanks the prompt, 0 resends the last one; 596 and 63 are not sent
// again while 596 is the last one shown.
void set_keypad_prompt(Engine& e, std::int16_t mode, std::int16_t number);
void create_keyboard(Engine& e);
void hide_keyboard(Engine& e);
void show_keyboard(Engine& e);

void update_active_panel(Engine& e, std::int16_t kind, const char* text, std::int16_t length);
// 1-4: the first button whose caption starts with the text's first 4 characters; 0 none.
std::int16_t find_active_button(Engine& e, const char* text);
// Takes a caption off the Active panel whatever its kind (a caption of kind 2 or above stays on
// through update_active_panel); the panel is sent when one went.
void remove_active_caption(Engine& e, const char* text);
void show_active_panel(Engine& e);
void hide_active_panel(Engine& e);

void build_sale_panel(Engine& e);
void show_sale_panel(Engine& e);
void redisplay_sale_panel(Engine& e);
void hide_sale_panel(Engine& e);

// Empties the preset table's 50 places (key 255, blank caption and count); the next button
// goes to place 0.
void clear_preset_table(Engine& e);
// Kinds of the buttons that add_panel_button places.
inline constexpr std::int16_t kListButton = 1;    // an entry of the item key list
inline constexpr std::int16_t kGroupButton = 2;   // an item group's key
inline constexpr std::int16_t kPresetButton = 3;  // a key of a preset page
// One button at the next free place of the preset table (nothing once all 50 are taken). The
// text is 14 characters: a PLU index entry (code, short name, stock byte) for group and preset
// keys, a key list entry (code, blank, short name) for list keys; a leading '+' marks a
// modifier page, whose caption is the text's second field (characters 7-14).
void add_panel_button(Engine& e, std::int16_t kind, std::uint8_t key_code, const char* text, std::int16_t count);
// Sends the preset table (request 51) and shows the grid (request 92), keypad hidden first;
// nothing while the panel is suppressed.
void show_button_panel(Engine& e);
void show_preset_panel(Engine& e);
void hide_preset_panel(Engine& e);
// Kind 0 or below saves the preset table, kind 5 restores it.
void save_preset_panel(Engine& e, std::int16_t kind);
// Page ids 1-200: kind 1 restores a cached page (out 1 when found), other kinds store the table.
void restore_preset_page(Engine& e, std::int16_t kind, std::int16_t page, std::int16_t& out);

// Requests 84 and 85: the window side only acknowledges them.
void sync_request_84(Engine& e);
void sync_request_85(Engine& e);

void show_table_layout(Engine& e);
void hide_table_layout(Engine& e);
void open_table_layout(Engine& e);
void set_table_status(Engine& e, std::int16_t table, std::int16_t status);
void set_table_server(Engine& e, std::int16_t table, const char* text6);

void show_card_status(Engine& e, char kind, const char* text, std::int16_t length);
void clear_card_status(Engine& e, char kind);

void open_cash_drawer(Engine& e, std::int16_t kind, std::int16_t& out);

}  // namespace panels

// Puts the routines built here behind the engine's seams.
void install_panel_routines(Engine& e);

}  // namespace pos::engine
