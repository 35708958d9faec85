// The load room's seams: the routines that the program load's tables call and that a room above
// builds: item entry, which the preset loader runs silently to locate a preset key's item.
// Each routine is declared with its name and signature and runs through a hook of this table;
// until it is built its hook only records the call in the seam log and leaves every out argument
// as the caller set it. install_engine_seams (loop/seam_install.h) fills it.
#pragma once

#include <cstdint>
#include <functional>

#include "terminal/engine/core/engine.h"

namespace pos::engine {

struct LoadSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kLoad;
    LoadSeams();

    // Item entry (plu_item_entry.h): kind 1-12 and the key just read.
    std::function<void(Engine&, std::int16_t kind, std::uint8_t key, std::int16_t& outcome)> enter_plu_item;
};

inline LoadSeams& load_seams(Engine& e) {
    return e.seams_of<LoadSeams>();
}

void enter_plu_item(Engine& e, std::int16_t kind, std::uint8_t key, std::int16_t& outcome);

}  // namespace pos::engine
