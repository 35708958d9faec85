// The serial bar-code scanner, the key macros of preset keys and two small helpers of the
// scanned-code path. The core's seams (core_seams.h) reach read_scanner_code and play_key_macro;
// install_engine_seams puts these routines into them.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Polls the scanner once every 31 calls (calls 1, 32, 63, ...): with the terminal's scanner on
// port 1-5 and not on the pole display's port, enables the port (request 9) and reads one reply
// line (request 10, waiting up to 5 s). A code read becomes the 12-character UPC field, the
// scanned length and flag are set and out := 1; otherwise out := 0. kind is not used.
void read_scanner_code_run(Engine& e, std::int16_t kind, std::int16_t& out);

// Key macros: kind 1 starts the macro of the preset being entered (out := 7), kind 2 gives its
// next key (-1: none), other kinds stop it. out is 1 unless kind 1 started a macro.
void play_key_macro_run(Engine& e, std::int16_t kind, std::int16_t& out, std::int16_t& key);

// out := 2; the first argument is not used.
void set_result_two(Engine& e, std::int16_t ignored, std::int16_t& out);

// A short busy wait: 78 passes with the slow-loop flag 1, else 52. Returns the passes made.
int short_delay(Engine& e);

}  // namespace pos::engine
