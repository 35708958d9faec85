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

// Day 1 (Monday) to 7 of a time record's week: its start (end 0) or end (end 1) time.
std::int16_t schedule_time(const std::uint8_t* record, int day, int end);
// The message of a day's name: 721 Sunday, 722-727 Monday to Saturday.
std::int16_t day_name_message(int day);
// A day's scheduled length: 0 without a start or an end; an end before the start runs past
// midnight.
std::int32_t scheduled_length(std::int16_t start, std::int16_t end);
// The 30-character day line "DDDDDDDDD HH:MM-HH:MM HH:MM" of a day: name, start, end, length.
void schedule_day_text(Engine& e, const std::uint8_t* record, int day, char* text);

}  // namespace pos::engine
