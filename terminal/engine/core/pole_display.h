// The customer pole display (two lines of 20 characters) and the rotation of its idle messages.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kPoleLine = 20;
inline constexpr int kPoleText = 40;

// Line codes: 1 both lines from 40 characters; 2 line 1 from 20 (line 2 the kept customer line
// outside the tender screen); 4 blank, then line 1; 5 and 6 line 1 only, nothing sent; 7 line 2.
// Only for the pole display kind, and only to a port 1-10 that is not the scanner's.
void show_pole_display(Engine& e, std::int16_t code, const char* text);
// Kind 0 restarts the rotation (a check was closed); kind 1 (the key reader's idle step) shows
// the next pole message once the interval has passed.
void rotate_pole_messages(Engine& e, std::int16_t kind);

}  // namespace pos::engine
