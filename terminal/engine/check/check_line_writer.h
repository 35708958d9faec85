// The one writer of check lines: the entry record becomes a 128-character check line after the
// last line of table 6, followed by the modifier lines that wait in table 8.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kLineWritten = 0;
inline constexpr std::int16_t kLineRefused = 1;
// The function-key menu of a full check (message 35).
inline constexpr std::int16_t kFullCheckMenu = 11;
inline constexpr std::int16_t kCheckTenderedMessage = 42;
inline constexpr char kCorruptEntry[] = "IGNORE Corrupt Trans";
inline constexpr char kNoDeleteMatch[] = "No match  for DELETE";

// result 0 written, 1 refused or consumed (nothing written).
void add_check_line(Engine& e, std::int16_t& result);

// Check line n keeps `line`'s tax code digit (0 for anything else) as both its stored and its
// effective code, with no regard to the override.
void set_line_tax_code(Engine& e, int n, const char* line);

// Keeps check line n's tax code (`line`'s tax code digit) as its stored and effective code; once
// a line carries the override code, the lines stored with codes 1-3 take it as their effective code.
void keep_tax_code(Engine& e, int n, const char* line);

// The stored (which 0) or effective (which 1) tax code of check line n.
std::int16_t line_tax_code(const Engine& e, std::int16_t n, int which);

}  // namespace pos::engine
