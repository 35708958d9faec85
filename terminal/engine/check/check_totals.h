// The check's totals: one pass over the check lines of table 6 into the accumulators of
// CheckTotalsState, the tax by rate, the food-stamp credit, the amount due and the totals line on
// line 4 of the top display. Inside the same pass: the quantity deal on marked items, the
// discount-group sums and the counts of lines the order send needs.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kSalesCaption = 490;
inline constexpr std::int16_t kTaxCaption = 491;
inline constexpr std::int16_t kTotalCaption = 600;
inline constexpr std::int16_t kChangeCaption = 148;
inline constexpr int kTotalsLine = 50;
// The notice on line 1 when the check passes the check limit.
inline constexpr char kCheckLimitNotice[] = "Check LIMIT Exceeded";
static_assert(sizeof kCheckLimitNotice == 21);

// 0: full recalculation; n > 0: fold line n into the running totals (1 restarts them);
// negative: full recalculation with the member account character held at '0'. Then the deal
// re-pricing, the list selection cleared and the check limit warning.
void refresh_check_totals(Engine& e, std::int16_t line);
// The pass itself.
void recalculate_check_totals(Engine& e, std::int16_t line);
// Mode 1: note the working line (check line `line`) when it is a deal item. Mode 2: re-price the
// deal items; line := 1 when a line was rewritten.
void apply_quantity_deal(Engine& e, std::int16_t mode, std::int16_t& line);
// Mode 1 counts the working line (check line `line`); other modes clear the counts.
void count_lines_to_send(Engine& e, std::int16_t mode, std::int16_t line);
// Adds the working line to the sums of the discount definitions it matches.
void accumulate_discount_groups(Engine& e, double amount);
// A stamp "MM/DD/YY HH:MM" against now, minutes not compared: -1 now earlier, 0 equal, 1 later.
std::int16_t compare_with_now(Engine& e, const char* stamp);
// Every modifier line takes the void mark of its item; changed lines are rewritten.
void propagate_void_to_modifiers(Engine& e);

}  // namespace pos::engine
