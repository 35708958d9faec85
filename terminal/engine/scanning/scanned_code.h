// The scanned-code path of item entry: a scanned or keyed product code becomes a check line. The
// code is normalised to 12 digits, offered to the coupon check, recognised by its prefix (a price
// in the code, a member card, a book or magazine code), looked up among the server's SKU records
// ("12" + the code; an unknown code may become a record on the spot), followed along its record's
// link, priced by the quantity tiers and rung up.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kScanNotInFile = 70;
inline constexpr std::int16_t kScanAlternateIndex = 227;
inline constexpr std::int16_t kScanMemberLabel = 344;
inline constexpr std::int16_t kScanNoMemberCard = 465;
inline constexpr std::int16_t kScanMemberTemplate = 558;
inline constexpr std::int16_t kScanBookFirst = 748;
inline constexpr std::int16_t kScanNoMatchingItem = 768;
inline constexpr std::int16_t kScanCodePrompt = 897;

// kind above 0: the code in the UPC field; 0: a code waiting (ScannedCodeState::scanned_length),
// else one the operator types. out 1 when the entry was cancelled or refused, 0 otherwise (a line
// added, or a book number waiting for its price code).
void interpret_scanned_code_run(Engine& e, std::int16_t kind, std::int16_t& out);

}  // namespace pos::engine
