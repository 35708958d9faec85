// The card paperwork that the receipt's closing block and the check slips call: the card purchase
// and bank vouchers (card_vouchers.cpp), the card details, signature and charge slips
// (card_slips.cpp).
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
