#include "terminal/engine/core/engine.h"
#include "terminal/engine/printing/card_paperwork.h"

namespace pos::engine {

// Not built yet: each records its call and prints nothing.
void print_card_purchase_voucher(Engine& e) { e.seams.log.record("print_card_purchase_voucher", {}); }
void print_voucher_copies(Engine& e) { e.seams.log.record("print_voucher_copies", {}); }
void print_bank_voucher(Engine& e) { e.seams.log.record("print_bank_voucher", {}); }

}  // namespace pos::engine
