// The idle housekeeping of the key reader: the first call of a cycle reads the server's time
// record, refreshes the item file when its time has come and runs the daily tasks once a day.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

namespace panels {

void run_housekeeping(Engine& e);
void refresh_item_file(Engine& e, std::int16_t minute);
// Reads the server's time record and keeps its minute of the day as the table map's refresh
// minute when it lies more than a minute past the kept one.
void note_table_refresh_time(Engine& e);

}  // namespace panels

// Puts the housekeeping behind the engine's seam run_housekeeping (the program load, with the
// panels' routines).
void install_housekeeping(Engine& e);

}  // namespace pos::engine
