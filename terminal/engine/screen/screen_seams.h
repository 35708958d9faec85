// The screen room's seams: the routines that the key screen's panels call and that other rooms build:
// the preset panel's buttons and page check (the panels' own, filled at the program load) and the item
// key list's slots (the tender's).
// Each routine is declared with its name and signature and runs through a hook of this table;
// until a routine is built its hook only records the call in the seam log and leaves every out
// argument as the caller set it (a routine that a person asks for with a key also posts the
// operator's notice, unbuilt_notice.h). A hook whose routine a room above builds is filled by
// install_engine_seams (loop/seam_install.h).
#pragma once

#include <cstdint>
#include <functional>

#include "terminal/engine/core/engine.h"

namespace pos::engine {

struct ScreenSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kScreen;
    ScreenSeams();

    // The item key list's slots (the tender screen's).
    std::function<void(Engine&)> next_item_key_slot;
    std::function<void(Engine&, std::int16_t mode)> store_item_key_entry;
    // Panels.
    std::function<void(Engine&, std::int16_t kind, std::uint8_t key_code, const char* text,
                       std::int16_t count)>
        add_panel_button;
    std::function<void(Engine&)> show_button_panel;
    std::function<void(Engine&, std::int16_t& out)> check_preset_page;
};

inline ScreenSeams& screen_seams(Engine& e) {
    return e.seams_of<ScreenSeams>();
}

void next_item_key_slot(Engine& e);
void store_item_key_entry(Engine& e, std::int16_t mode);
// One button (14 characters of text) at the next free place of the preset panel.
void add_panel_button(Engine& e, std::int16_t kind, std::uint8_t key_code, const char* text,
                      std::int16_t count);
void show_button_panel(Engine& e);
// out 2: the page shown needs no building.
void check_preset_page(Engine& e, std::int16_t& out);

}  // namespace pos::engine
