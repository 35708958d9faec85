/*
 * Forwards each record edit to whichever hook the engine's seam table holds at the time of the
 * call, so installing another hook redirects the callers; the constructor's default logs only the
 * mode and field count.
 */
#include "terminal/engine/scanning/scanning_seams.h"

namespace pos::engine {

ScanningSeams::ScanningSeams() {
    edit_record_fields = [](Engine& e, std::int16_t mode, const RecordField*, std::int16_t count,
                            std::uint8_t*, std::int16_t&) {
        e.seams.log.record("edit_record_fields", {mode, count});
    };
}

void edit_record_fields(Engine& e, std::int16_t mode, const RecordField* fields, std::int16_t count,
                        std::uint8_t* record, std::int16_t& result) {
    scanning_seams(e).edit_record_fields(e, mode, fields, count, record, result);
}

}  // namespace pos::engine
