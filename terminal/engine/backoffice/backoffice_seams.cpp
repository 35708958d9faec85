/*
 * Gives the menu's hook its default and forwards calls to it.
 */
#include "terminal/engine/backoffice/backoffice_seams.h"

#include "terminal/engine/core/unbuilt_notice.h"

namespace pos::engine {

BackofficeSeams::BackofficeSeams() {
    load_time_transactions = [](Engine& e) { record_unbuilt(e, "load_time_transactions", {}); };
}

// Reads the hook on each call, so one assigned later takes effect.
void load_time_transactions(Engine& e) {
    backoffice_seams(e).load_time_transactions(e);
}

}  // namespace pos::engine
