// The labor room's seams: the routines that the clock screens call and that later work builds:
// the time queue files' editor.
// Each routine is declared with its name and signature and runs through a hook of this table;
// until a routine is built its hook records the call in the seam log and posts the operator's
// notice (unbuilt_notice.h). A hook whose routine a room above builds is filled by
// install_engine_seams (loop/seam_install.h).
#pragma once

#include <cstdint>
#include <functional>

#include "terminal/engine/core/engine.h"

namespace pos::engine {

struct LaborSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kLabor;
    LaborSeams();

    // The time queue file of the employee `number` (4 digits): mode 5 "TIME.QUE", mode 6
    // "TIMEQ.QUE".
    std::function<void(Engine&, std::int16_t mode, const char* number)> edit_time_queue_file;
};

inline LaborSeams& labor_seams(Engine& e) {
    return e.seams_of<LaborSeams>();
}

void edit_time_queue_file(Engine& e, std::int16_t mode, const char* number);

}  // namespace pos::engine
