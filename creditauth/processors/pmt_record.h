// The parts of the terminal credit record that only the Paymentech family reads or writes,
// beside the common layout of credit_record.h. Fields read "up to the first NUL" end at the next
// field at the latest.
#pragma once

#include <cstddef>

namespace pos::cr::pmt {

// A check's MICR text: the track field after "C0"/"C1" and one more character.
inline constexpr std::size_t kMicr = 59, kMicrWidth = 38;
// The text a gift card's code "78" sends after the answer reference (inside the track field).
inline constexpr std::size_t kReversalText = 76, kReversalTextWidth = 21;
// A gift card's code "73": "Y" here sends the "Y" flag.
inline constexpr std::size_t kStoredValueFlag = 128;
// The check's second amount, and the first of the debit's two 16-character texts.
inline constexpr std::size_t kFurtherAmount = 129, kFurtherAmountWidth = 17;
// A gift card's codes "74" and "77": the text sent right-aligned in 6.
inline constexpr std::size_t kStoredValueText = 130, kStoredValueTextWidth = 16;
// The second of the debit's two 16-character texts.
inline constexpr std::size_t kDebitSecondText = 146, kDebitSecondTextWidth = 17;
// The debit's cash-back amount, read as a number.
inline constexpr std::size_t kCashBack = 163, kCashBackWidth = 9;
// Written with the answer: its first 120 bytes from STX on (check, debit and gift cards).
inline constexpr std::size_t kAnswerText = 79, kAnswerTextWidth = 120;

}  // namespace pos::cr::pmt
