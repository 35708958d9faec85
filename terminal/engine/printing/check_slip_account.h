// The account text and the first line of a tender on a check slip.
#pragma once

namespace pos::engine {

struct Engine;

// The account text of the check line (columns 46-61, or 45-63 for a gift line: 'g' in column
// 36) right-justified in columns 12-30 of the 40-character slip line, nothing when columns 46-54
// are blank. A card tender's (line type '4' or '6', or a gift line) shows only its last four
// characters, 'x' over the rest of the field, on every copy whatever the masking mode; another
// tender's text prints whole.
void format_slip_account_text(Engine& e, const char* check_line, char* slip_line);
// The first line of a tender on a check slip, from the check line: description at column 4, the
// amount at 32-39 without its '-' and the sign reversed in column 40 ('-' paid, '+' given back),
// the reference 56-69 at 18 when column 60 is '#', then the account text.
void compose_slip_tender_line(Engine& e, const char* check_line, char* slip_line);
}  // namespace pos::engine
