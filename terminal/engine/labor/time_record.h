// The employee's time record on the screen, and the entry of a clock time or date.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Shows the time record held in the server record buffer on the list and on display line 4.
// Kinds 1 and 5: one "Time In" line (kind 1 the clock's time and date, kind 5 the record's). Any
// other kind: the two lines (time in, day hours / time out, time worked, week hours), kept in
// LaborState::time_lines for the checkout slip; kind 10 marks the first line.
void show_time_record(Engine& e, std::int16_t kind);

// kind 1 a time, 2 a date; value brings a starting value (10 asks for the time in) and returns
// the entered value; status 0 entered, 1 cancelled; the last key in `key`.
void enter_clock_time_or_date(Engine& e, std::int16_t kind, std::uint8_t& key, std::int16_t& value,
                              std::int16_t& status);

// A correction of a time-and-attendance record: kind 1 time in, 2 date in, 3 time out, 4 date
// out; value brings 1 (a time-in correction) or 2 (a time-out correction) and returns the entered
// value; status 0 entered, 1 cancelled. Entry and limits as enter_clock_time_or_date.
void enter_time_or_date(Engine& e, std::int16_t kind, std::uint8_t& key, std::int16_t& value,
                        std::int16_t& status);

}  // namespace pos::engine
