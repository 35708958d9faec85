// The twenty tender options (tax and food-stamp flags, the return and void toggles), the amount
// keypad of the card amount screens and the employee card swipe that opens the card paths.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kTenderOptionCount = 20;
inline constexpr std::uint8_t kOptionKeyOther = 32;
// The key each option stands for; the main loop's tender-options table goes by the option.
std::uint8_t tender_option_key(int option);

// Outcomes of enter_tender_amount besides a line number.
inline constexpr std::int16_t kAmountAccepted = 0;
inline constexpr std::int16_t kAmountLeft = 1;
// Prompt kinds.
inline constexpr std::int16_t kPromptAmount = 1;  // "AMOUNT"
inline constexpr std::int16_t kPromptTips = 2;    // "Chg Tips xxxxxxx"

// The amount keypad: up to 7 digits fill an 8-character "    0.00" field from the right (the
// eighth ends the entry), '-' first only. Enter (13, 26) accepts: amount and text (8, two
// decimals) are set, negated when the refund mark is '1'; outcome 0. CLEAR on an empty entry,
// or key 2: outcome 1. Key 24 / 10 (or a line picked in the list): outcome the line to go to.
// `line` is the current card line (1-based among the collected card lines).
void enter_tender_amount(Engine& e, std::int16_t prompt_kind, double& amount, char* text, std::int16_t& digits,
                         std::int16_t& outcome, std::int16_t line = 1, char refund_mark = ' ');

// result 0 when a valid employee swipe opened the card path; 1 otherwise.
void read_employee_card_swipe(Engine& e, std::int16_t& result);

namespace tender {
// The option number of the entered code ("801nn"; outside 1-20 it counts as 1) is toggled and
// answered: the main loop's tender-options table goes by it.
void toggle_tender_option(Engine& e, std::int16_t& result);
// The Active panel captions of options 14-20 follow their flags.
void show_tender_option_flags(Engine& e);
}  // namespace tender

}  // namespace pos::engine
