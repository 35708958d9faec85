// Product code normalisation shared by the scanner and the scanned-code path.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Normalises a 12-character product code in place. flags bit 0 allows the expansion of a
// UPC-E code, bit 1 marks short codes as in-store codes; bad := 1 when the result is not 12
// digits, else 0.
void normalize_upc_code(char* code, std::int16_t flags, std::int16_t& bad);

// Runs the outside UPC look-up program (request 405) and copies the first 12 characters of its
// answer into the 12-character code field; the typed length becomes 12; status := 0, or 1 when
// no code came (the program could not be started, failed, or picked none).
void lookup_upc_code(Engine& e, char* code, std::int16_t& status);

}  // namespace pos::engine
