// The employee's week schedule as a chart of half-hour bars, and the clock checks against it.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Kind 1 the clock-in checks, 2 the clock-out checks, 3 the chart and the day checks without
// boxes, on the time record held in the server record buffer; refused 1 when the clock action is
// not allowed.
void show_schedule_chart(Engine& e, std::int16_t kind, std::int16_t& refused);
// Adds one chart line to the text list: the text's first 28 characters, then the day's bar.
void draw_schedule_bar(Engine& e, const char* text, std::int16_t start, std::int16_t end);

}  // namespace pos::engine
