#include "terminal/engine/core/receipt_state.h"

#include "terminal/engine/core/engine.h"

namespace pos::engine {

// The server's line transfer and the slip body are the printing room's (install_engine_seams
// puts them here); until then each records its call, and the transfer loads nothing.
ReceiptPrint::ReceiptPrint() {
    read_server_sequence = [](Engine& e, std::int16_t kind, std::int16_t report, std::int16_t,
                              std::int16_t& out) {
        e.seams.log.record("read_server_sequence", {kind, report});
        out = 3;
    };
    check_slip_body = [](Engine& e, std::int16_t code) { e.seams.log.record("check_slip_body", {code}); };
}

}  // namespace pos::engine
