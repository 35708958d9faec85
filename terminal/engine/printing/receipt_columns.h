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
inline constexpr int kVoidDigit = 107;
inline constexpr int kMovedMark = 121;  // 'A': moved in from another order by a transfer

// The line's void digit ('1'-'9' a void, '1' in some places only). An item line a transfer moved
// in from another order carries that order's number in 103-108 instead (special items keep
// theirs), and its last digit is no void: the moved line has none.
inline char void_digit(const char* l) {
    return l[kMovedMark] == 'A' && l[kItem] != '9' ? ' ' : l[kVoidDigit];
}
inline bool has_void_digit(const char* l) {
    const char d = void_digit(l);
    return d >= '1' && d <= '9';
}

}  // namespace pos::engine::receipt_columns
