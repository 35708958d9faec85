// The two-letter card type the exception report prints beside an account number.
#pragma once

#include <cstdint>
#include <string>

namespace pos::bqfix {

// The code of the first prefix of the card type table that the 16-character account number
// starts with; two blanks when none does.
std::string card_type_code(const std::uint8_t* account);

}  // namespace pos::bqfix
