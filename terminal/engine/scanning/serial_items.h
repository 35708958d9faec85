// Serial-tracked items: a SKU record of class 'Q' stands for one article (a rental), stamped with
// the terminal, code, date and time when it is sold; sold again (brought back), the line is marked
// 'T' and the late charge is figured from the days since the stamp.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr char kSerialSoldMark = 't';
inline constexpr char kSerialReturnedMark = 'T';
inline constexpr std::int16_t kSerialNoItemMessage = 35;

// The record image holds the item's SKU record, code its 12-character code. out 1 when the item is
// refused (a serial record without an item number), else 0.
void mark_serial_item_sold(Engine& e, const char* code, std::int16_t& out);
// The late charge of the record in the image into ScannedCodeState::day_charge.
void compute_elapsed_day_charge(Engine& e);

}  // namespace pos::engine
