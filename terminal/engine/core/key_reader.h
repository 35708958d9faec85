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

// The 5-character code of preset entry n (1-100) of the page the panel shows: the terminal's own
// set by the codes its load read, another group's page by the items of its layout; blanks for a
// key without an item.
void preset_page_code(Engine& e, int n, char* code);

}  // namespace pos::engine
