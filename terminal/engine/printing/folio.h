// The folio: the check printed on the pre-printed invoice form of the country mode that writes
// totals in words: the client's name and address, at most 29 item lines, the net amount, the tax
// and the total, the total in words.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The item lines the form has room for; a longer check prints the rest as one line.
inline constexpr int kFolioItemLines = 29;

// The form for the client account kept for the order (the client record of table 10): the
// caller has asked for the account. ESC 'P' first; nothing more for a check without lines.
void print_folio_form(Engine& e);
// The top of the form: the order's date, the client's four lines, the store line and the order
// line. Clears the flag and the printed total.
void print_folio_header(Engine& e, std::int16_t& flag, double& printed_total);

}  // namespace pos::engine
