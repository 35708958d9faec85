// Quantity and price entry: what was typed ahead of an item key becomes a quantity q, a "for"
// count u and a price p (q at u for p); multi-buy deals are remembered across the lines of a
// check (table 9 records 1011-1060), so that the check always holds the deal price for the units
// bought so far.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kPriceAccepted = 0;
inline constexpr std::int16_t kPriceReset = 1;
inline constexpr std::int16_t kPriceRefused = 4;
inline constexpr std::int16_t kEntryNotAcceptable = 35;
inline constexpr std::int32_t kLargestEntryCents = 9999999;

// mode 1 clears the working records of a new check (outcome 1); 2 scanned codes; 3 item entry.
// price in cents (a scanned code's in thousandths); amount out and its 8-character text; outcome
// 0 accepted, 4 refused (message 35, or the operator cleared a prompt).
void enter_item_price(Engine& e, std::int16_t mode, std::int16_t function, std::int16_t count,
                      std::int32_t price, double& amount, char* amount_text, std::int16_t& outcome);
// Turns table 9 record 1010 from its request form into its result form. result 0, or 1 when the
// operator cleared a prompt or a decimal quantity is not allowed.
void enter_item_quantity(Engine& e, std::int16_t& result);

}  // namespace pos::engine
