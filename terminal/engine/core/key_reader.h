// The engine's key read: entered codes handed out a character at a time, key macros, replayed
// orders, then the input queue with its idle work, the shift key and the preset keys.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kEmptyReadsPerSleep = 100;
inline constexpr int kIdleReadsPerPoleStep = 10;
inline constexpr std::uint8_t kShiftKey = 146;
inline constexpr std::uint8_t kUnshiftKey = 18;
inline constexpr int kPresetCodes = 100;

// The next key code, 255 when none came.
std::uint8_t read_key(Engine& e);

}  // namespace pos::engine
