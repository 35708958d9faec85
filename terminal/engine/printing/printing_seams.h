// The card paperwork that the receipt's closing block calls and that the card-paperwork work
// builds: until then each records its call in the seam log and prints nothing.
#pragma once

namespace pos::engine {

struct Engine;

void print_card_details(Engine& e);
void print_charge_slip(Engine& e);
void print_signature_slips(Engine& e);
void print_card_purchase_voucher(Engine& e);
void print_voucher_copies(Engine& e);
void print_bank_voucher(Engine& e);

}  // namespace pos::engine
