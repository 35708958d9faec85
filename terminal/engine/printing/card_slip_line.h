// The card field of a receipt tender line and the list of card lines that get a signature slip.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// On the 40-character receipt line being built from the check line in the working copy: the
// card number in the 16-character field at column 13, only its last four digits shown.
void format_card_slip_line(Engine& e, char* receipt_line);
// The 16-character card field of a receipt line from the 16-character card number of a check
// line: the number right-justified, 'x' over all but its last four characters.
void mask_card_field(const char* card_number, char* field);
void note_card_line_for_slip(Engine& e, std::int16_t line_number);

}  // namespace pos::engine
