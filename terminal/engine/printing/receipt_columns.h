// The check-line columns (from 0) that the receipt's lines and a check's slip both print from.
#pragma once

namespace pos::engine::receipt_columns {

inline constexpr int kSplit = 26;  // the split check's digit
inline constexpr int kState = 29;
inline constexpr int kItem = 30;
inline constexpr int kFlag = 35;
inline constexpr int kDescription = 36;
inline constexpr int kMark45 = 44;
inline constexpr int kText46 = 45;
inline constexpr int kPoint = 65;
inline constexpr int kAmount = 69;  // 70-77
inline constexpr int kType = 79;
inline constexpr int kCardText = 82;   // 83-90
inline constexpr int kCardTail = 102;  // 103-106

}  // namespace pos::engine::receipt_columns
