// The byte layouts of the fuel pump key: the pump command the panel hands back, the request to the
// file server's pump list and the pump's sale entry that comes back.
#pragma once

#include <cstddef>

namespace pos::engine::fuel {

// The panel's pump command: a letter, the pump (3 digits; a sale amount's: its row digit, 1 for A
// and 0 for B, and the pump's 2 digits), "A" (or a sale amount's row "B") and, for a preset and a
// sale amount, the amount: a preset's six digits of cents, a sale amount's caption ("%6.2lf", or
// six digits of cents for 1000.00 and more).
namespace command {
inline constexpr std::size_t kSize = 20;
inline constexpr std::size_t kLetter = 0;
inline constexpr std::size_t kPump = 1;      // 3 digits
inline constexpr std::size_t kSalePump = 2;  // a sale amount's pump, 2 digits
inline constexpr std::size_t kAmount = 5;
inline constexpr std::size_t kAmountSize = 6;
}  // namespace command

// The request: the mode word (the fuel state), then the 22-character key.
namespace request {
inline constexpr std::size_t kMode = 0;  // u16
inline constexpr std::size_t kKey = 2;
inline constexpr std::size_t kSize = 24;
}  // namespace request

// The key, from its template "20ppp0   .00ssss000000".
namespace key {
inline constexpr char kTemplate[] = "20ppp0   .00ssss000000";
inline constexpr std::size_t kSize = 22;
inline constexpr std::size_t kType = 0;    // "20"
inline constexpr std::size_t kPump = 2;    // 3 digits
inline constexpr std::size_t kDigit = 5;   // the command digit
inline constexpr std::size_t kAmount = 6;  // 6 digits, cents
inline constexpr std::size_t kAmountSize = 6;
inline constexpr std::size_t kOperator = 12;  // 4 characters
inline constexpr std::size_t kZero = 16;      // '0'
inline constexpr std::size_t kOrderStatus = 17;
inline constexpr std::size_t kOrderValue = 18;  // 4 characters
}  // namespace key

// The pump's sale entry as the pump list answers it (128 bytes): the key that opened it, the
// sale's sequence value, and the completion the pump controller writes once the sale is done.
namespace entry {
inline constexpr std::size_t kSize = 128;
inline constexpr std::size_t kSequence = 35;         // 3 digits
inline constexpr std::size_t kCompletedAmount = 39;  // 6 digits, cents
inline constexpr std::size_t kCompletedAmountSize = 6;
inline constexpr std::size_t kCompletedOperator = 45;  // 4 characters
}  // namespace entry

}  // namespace pos::engine::fuel
