// Setting up an entry step: the cash drawer test and the item prompts, the amount prompt, and
// the choice of the check that the following entries go to.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// What open_cash_drawer reports in a test (kind other than 1).
inline constexpr std::int16_t kDrawerOpen = 0;
inline constexpr std::int16_t kDrawerClosed = 1;
// The status could not be read: not known to be open, so nobody is asked to close it.
inline constexpr std::int16_t kDrawerUnknown = -1;
// The operator is asked this many times at most to close the drawer before the step goes on.
inline constexpr int kDrawerCloseRequests = 20;

inline constexpr std::int16_t kStepCleared = 43;

// kind 1 and 2: drawer test, then the item entry prompt (12 or 5 positions); 3: the amount
// prompt; 4-7: the check number (asked when the order has more than one guest). Returns 43 when
// CLEAR ended the check-number question, else 0.
std::int16_t prepare_entry_step(Engine& e, std::int16_t kind);

}  // namespace pos::engine
