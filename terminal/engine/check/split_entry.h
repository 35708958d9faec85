// Finding a check line again by what the operator sees of it: its description and its amount.
// A split keeps the entry it started from, so that the line can be found again after the check's
// lines were reordered or written back.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// line: the first line that is not void whose description (32 characters from column 36) and
// amount (8 from column 69) equal those of the 64-character entry; 0 when none.
void find_line_by_text(Engine& e, const char* entry, std::int16_t& line);
// The same search for the entry save_entry_for_split kept.
void find_saved_line(Engine& e, std::int16_t& line);
// Keeps the 64-character entry and the check's line count.
void save_entry_for_split(Engine& e, const char* entry);

}  // namespace pos::engine
