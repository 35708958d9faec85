/*
 * Lets engine code call screen routines through replaceable function slots: the free functions
 * forward to the slots of the engine's ScreenSeams, whose defaults only log the call until real
 * routines are installed.
 */
#include "terminal/engine/screen/screen_seams.h"

#include <cstring>
#include <string>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"

namespace pos::engine {


ScreenSeams::ScreenSeams() {
    next_item_key_slot = [](Engine& e) { e.seams.log.record("next_item_key_slot", {}); };
    store_item_key_entry = [](Engine& e, std::int16_t) { e.seams.log.record("store_item_key_entry", {}); };
    add_panel_button = [](Engine& e, std::int16_t kind, std::uint8_t key_code, const char* text,
                          std::int16_t count) {
        // The text is a fixed field without a terminator, so its length is passed along.
        e.seams.log.record("add_panel_button", {kind, key_code, count},
                           seam_text(text, PluIndexEntry::kKeyText));
    };
    show_button_panel = [](Engine& e) { e.seams.log.record("show_button_panel", {}); };
    // The default leaves the out parameter untouched, so callers must set it first, as
    // show_preset_key_page does with its status.
    check_preset_page = [](Engine& e, std::int16_t&) { e.seams.log.record("check_preset_page", {}); };
}

void next_item_key_slot(Engine& e) {
    screen_seams(e).next_item_key_slot(e);
}
void store_item_key_entry(Engine& e, std::int16_t mode) {
    screen_seams(e).store_item_key_entry(e, mode);
}
void add_panel_button(Engine& e, std::int16_t kind, std::uint8_t key_code, const char* text,
                      std::int16_t count) {
    screen_seams(e).add_panel_button(e, kind, key_code, text, count);
}
void show_button_panel(Engine& e) {
    screen_seams(e).show_button_panel(e);
}
void check_preset_page(Engine& e, std::int16_t& out) {
    screen_seams(e).check_preset_page(e, out);
}

}  // namespace pos::engine
