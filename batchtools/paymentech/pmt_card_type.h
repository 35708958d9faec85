// The card type code of a Paymentech detail line, told by the first three digits of the card
// number and by the card kind.
#pragma once

#include <string>

namespace pos::batch::pmt {

// "VI", "MC", "AX", "CB", "DS", "DC", "JC" by the prefix, else the three digits themselves; a
// debit card "DB" and a stored-value card "SV" whatever the number.
std::string CardTypeCode(const char* charge);

}  // namespace pos::batch::pmt
