// Small routines around the line being entered that the seat and modifier loops call: the seat
// or note prompt, the seat text of the entered item, the last line that may take modifiers
// and the customer display text record.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

namespace seats {

inline constexpr int kNoteLength = 24;

// Asks a seat number (the item's short name has 'S' second: "?S...") into the separator line
// "||||||| Seat# XXX ||||||", or else a 24-character note. The note is that 24-character text;
// length 0 when nothing was entered (or the entry ended with CLEAR).
void prompt_seat_or_note(Engine& e, char* note, std::int16_t& length);
// The seat text of the line being entered, a 128-character line in the check line's layout.
void set_seat_line_text(Engine& e, char* line);
// The last line of the check that may take modifiers; 0 when there is none.
std::int16_t find_last_item_line(Engine& e);
// 16 characters into columns 17-32 of the display text record (a first byte 0: no text).
void store_display_text(Engine& e, const char* text);

}  // namespace seats

}  // namespace pos::engine
