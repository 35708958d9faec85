// The current local time as the data files write it (process clock, so tests can pin it).
#pragma once

namespace pos::shared {

// Writes "%H%M%S" into the 6-character time field and "%m%d%y" into the 6-character date
// field, without terminators. Returns the day of the week, 1 for Monday to 7 for Sunday.
int get_date_time(char* time_field, char* date_field);

}  // namespace pos::shared
