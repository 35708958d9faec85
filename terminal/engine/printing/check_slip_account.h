// The account text of a tender line on a check slip, and whether its detail line shows the card's
// expiry.
#pragma once

namespace pos::engine {

struct Engine;

// The account text of the check line (columns 46-61, or 45-63 for a gift line: 'g' in column
// 36) right-justified in columns 12-30 of the 40-character slip line, nothing when columns 46-54
// are blank. Paper shows only its last four characters, 'x' over the rest of the field, on every
// copy whatever the masking mode.
void format_slip_account_text(Engine& e, const char* check_line, char* slip_line);
// The first line of a tender on a check slip, from the check line: description at column 4, the
// amount at 32-39 without its '-' and the sign reversed in column 40 ('-' paid, '+' given back),
// the reference 56-69 at 18 when column 60 is '#', then the account text.
void compose_slip_tender_line(Engine& e, const char* check_line, char* slip_line);
// The expiry prints on the first copy, or on every copy when the masking mode is 1 (never mask).
bool slip_shows_expiry(Engine& e);

}  // namespace pos::engine
