// Check data handed to the window side: the open-order chooser of the order-open screen, the
// split-checks dialog and its summary in the order line list, and the check lines listed again.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

namespace split_checks {

inline constexpr std::int16_t kEmptyCheckPrompt = 602;
inline constexpr std::int16_t kDueMessage = 102;
inline constexpr std::int16_t kAmountDueMessage = 889;
inline constexpr std::int16_t kSubtotalMessage = 619;
inline constexpr std::int16_t kPaidMessage = 620;
inline constexpr std::int16_t kBalanceMessage = 621;
inline constexpr int kOpenOrderText = 350;
inline constexpr int kSplitText = 18;

// chosen 1 when an order was picked; its number is then the screen's entered number.
void choose_open_order(Engine& e, std::int16_t& chosen);
void run_split_checks_dialog(Engine& e);
// Mode 1 only clears the list; other modes list the split checks' figures.
void show_split_check_totals(Engine& e, std::int16_t mode);
// Every modifier line takes its item's void mark and quantity; mode 3 shows nothing, other modes
// list the lines again, one row a line.
void redisplay_check_lines(Engine& e, std::int16_t mode);

}  // namespace split_checks

}  // namespace pos::engine
