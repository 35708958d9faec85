// The amount lines of a printed check's closing block: message-and-amount lines, the payment lines
// (change, balance due, paid in full, converted amount, service and total) and the member savings
// section with the stamps earned.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Message 144, the total's caption: the receipt's total line, which document mode passes over
// for a check without its header.
inline constexpr std::int16_t kTotalMessage = 144;

// The words line of the payment lines: SO in column 1, the text in 2-21, the end byte in 22.
inline constexpr int kPaymentWordsLine = 40;

// One line of message N (its first 12 characters at column 15) and the amount at 32-39, printed
// with count whatever N is (N 0: the line as the caller left it).
void print_message_amount_line(Engine& e, std::int16_t message, double amount, char* line, std::int16_t count);
void print_payment_lines(Engine& e, std::int16_t no_tender, char* words_line);
// code 1 per check line (the line in the working copy), 2 after the total, 3 after the payments.
// Prints only while the duplicate flag is 1.
void print_savings_section(Engine& e, std::int16_t code, std::int16_t line_number);
// The stamps a purchase of x earns: (x + 2.501) in whole units, divided by 5.
std::int32_t stamps_earned(double x);

}  // namespace pos::engine
