// One record as a line of the exception report: 85 columns, the account number shown by its
// last four digits only.
#pragma once

#include <cstdint>
#include <string>

namespace pos::bqfix {

std::string item_line(const std::uint8_t* record, int line_number);

// The account number as a printed copy may show it: its last four digits, every other digit
// '*', blanks and other characters where they stand.
std::string masked_account(const std::uint8_t* account, std::size_t size);

}  // namespace pos::bqfix
