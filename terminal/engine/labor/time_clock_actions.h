// The manager's clock actions: `*Tim` clocks the signed-on operator in or out under manager
// approval; the time-and-attendance screen changes an employee's clock (choices 10, 11, 12) and
// edits the schedules (choices 3 and 4).
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The `*Tim` special function (the items' seam clock_in_out).
void clock_in_out_run(Engine& e);
// Choices 3, 4, 10, 11 and 12 of the back-office menu.
void run_time_and_attendance(Engine& e, std::int16_t choice);

}  // namespace pos::engine
