#include "terminal/engine/core/engine.h"
#include "terminal/engine/printing/card_paperwork.h"

namespace pos::engine {

// Not built yet: each records its call and prints nothing.
void print_card_details(Engine& e) { e.seams.log.record("print_card_details", {}); }
void print_charge_slip(Engine& e) { e.seams.log.record("print_charge_slip", {}); }
void print_signature_slips(Engine& e) { e.seams.log.record("print_signature_slips", {}); }

}  // namespace pos::engine
