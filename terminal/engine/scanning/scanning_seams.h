// The scanning room's seams: the routines that the SKU record edit calls and that a room above
// builds: the engine's field form (the back office's), which edits a record when the window side's
// SKU editor is off. install_engine_seams (loop/seam_install.h) fills the hook; its default
// records the call in the seam log and leaves the result as the caller set it.
#pragma once

#include <cstdint>
#include <functional>

#include "terminal/engine/core/engine.h"

namespace pos::engine {

// One field of a record that the field form edits: kind 1 text, 2 a 16-bit number, 3 an amount
// (a 32-bit number of thousandths); its width and its offset in the record, and the message that
// names it on line 1 (0: line 1 blank).
struct RecordField {
    std::int16_t kind;
    std::int16_t width;
    std::int16_t offset;
    std::int16_t message = 0;
};

struct ScanningSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kScanning;
    ScanningSeams();

    // mode 1 edits the fields in the record; result 3 when the operator cancelled.
    std::function<void(Engine&, std::int16_t mode, const RecordField* fields, std::int16_t count,
                       std::uint8_t* record, std::int16_t& result)>
        edit_record_fields;
};

inline ScanningSeams& scanning_seams(Engine& e) {
    return e.seams_of<ScanningSeams>();
}

void edit_record_fields(Engine& e, std::int16_t mode, const RecordField* fields, std::int16_t count,
                        std::uint8_t* record, std::int16_t& result);

}  // namespace pos::engine
