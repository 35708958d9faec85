/*
 * Each call hands its own function name and an empty argument list to the seam log and changes
 * nothing else in the engine, so callers find their receipt state as they left it.
 */
#include "terminal/engine/printing/printing_seams.h"

#include "terminal/engine/core/engine.h"

namespace pos::engine {

void print_card_details(Engine& e) { e.seams.log.record("print_card_details", {}); }
void print_charge_slip(Engine& e) { e.seams.log.record("print_charge_slip", {}); }
void print_signature_slips(Engine& e) { e.seams.log.record("print_signature_slips", {}); }
void print_card_purchase_voucher(Engine& e) { e.seams.log.record("print_card_purchase_voucher", {}); }
void print_voucher_copies(Engine& e) { e.seams.log.record("print_voucher_copies", {}); }
void print_bank_voucher(Engine& e) { e.seams.log.record("print_bank_voucher", {}); }

}  // namespace pos::engine
