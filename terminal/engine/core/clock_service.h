// The engine's date and time service: setting the PC's clock from entered fields, reading the
// clock into the engine's date and time fields, and showing the clock line.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kClockTick = 0;
inline constexpr std::int16_t kClockNothing = 1;
inline constexpr std::int16_t kClockSet = 3;
inline constexpr std::int16_t kClockRead = 4;
inline constexpr std::int16_t kClockShow = 5;
// Every 50th periodic tick reads and shows the clock.
inline constexpr std::int16_t kClockTicksPerShow = 50;

// kind 3 set, 4 read, 5 show, 1 nothing; any other kind is the periodic tick, counted in
// tick_counter.
void clock_service(Engine& e, std::int16_t kind, std::int16_t& tick_counter);

}  // namespace pos::engine
