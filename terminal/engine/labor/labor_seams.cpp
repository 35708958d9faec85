/*
 * Fills the labor room's hook table with a default that records a time queue edit as unbuilt, and
 * forwards the public call through it.
 */
#include "terminal/engine/labor/labor_seams.h"

#include "terminal/engine/core/unbuilt_notice.h"

namespace pos::engine {

LaborSeams::LaborSeams() {
    edit_time_queue_file = [](Engine& e, std::int16_t mode, const char* number) {
        record_unbuilt(e, "edit_time_queue_file", {mode}, seam_text(number, 4));
    };
}

void edit_time_queue_file(Engine& e, std::int16_t mode, const char* number) {
    labor_seams(e).edit_time_queue_file(e, mode, number);
}

}  // namespace pos::engine
