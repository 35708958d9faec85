// The automatic discount groups: quantity and bundle offers of the discount definitions that take
// effect on a check once presented (the *CpX key, the loyalty host). The totals pass sums the
// matching lines per definition (accumulate_discount_groups); these turn the sums into one
// discount per active definition and book them per tax class and against split check 1.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Columns (from 0) of a definition record.
namespace discount_definition {
inline constexpr int kNumber = 2;  // 3 digits
inline constexpr int kMethod = 7;
inline constexpr int kMinimum = 56;  // 2 digits
inline constexpr int kMaximum = 59;  // 2 digits
inline constexpr int kTogether = 62;  // 'Y': the three requirements count together
inline constexpr int kStart = 64;     // "MM/DD/YY HH:MM"
inline constexpr int kEnd = 79;
inline constexpr int kItems = 94;        // 2 digits: p
inline constexpr int kBundlePrice = 103;  // 5 characters: B
inline constexpr int kAmount = 109;       // 5 characters: A
inline constexpr int kPercent = 115;      // 3 digits
}  // namespace discount_definition

// Every definition numbered `number` (3 digits; 100 or more counts as 1) becomes active; out is
// the index (1-based) of the last one found, 0 when none.
void find_discount_definition_run(Engine& e, const char* number, std::int16_t& out);
void apply_discount_groups_run(Engine& e);
// 1 when definition k's (1-based) requirements are not met; lowest gets the lowest unit price
// of the required lines.
std::int16_t check_group_requirements(Engine& e, int k, double& lowest);
void book_group_discounts(Engine& e);
// A new check: no definition is active and no override count stands.
void clear_discount_group_marks(Engine& e);

}  // namespace pos::engine
