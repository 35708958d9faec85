// The schedule editors of the back office: one employee's week, and one weekday for the employees
// of the employee report.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Edits the week of the time record held in the server record buffer (in memory only); status 0
// finished, 1 cancelled.
void edit_employee_schedule(Engine& e, std::int16_t& status);
// kind 1 the start, 2 the end of a day: 4 digits HHMM; status 0 entered (value), 1 not (the
// key that ended the entry in `key`).
void enter_schedule_time(Engine& e, std::int16_t kind, std::uint8_t& key, std::int16_t& value,
                         std::int16_t& status);
// Mode 1 shows, mode 2 stores (and writes) and shows, the schedule of weekday `day` of the employee
// whose number stands in the first 4 characters of `entry`; status 1 when the number is outside
// 101-9999 or the employee has no time record.
void update_employee_day_schedule(Engine& e, std::int16_t mode, const char* entry, std::int16_t start,
                                  std::int16_t end, std::int16_t day, std::int16_t& status);
// One weekday's schedule for the employees of the employee report.
void edit_all_schedules(Engine& e);

}  // namespace pos::engine
