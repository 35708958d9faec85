// The codes of item entry that the rooms below it share: the entry kinds it is called with, the
// outcomes it leaves, the look-up mode of the preset loaders and its message numbers.
#pragma once

#include <cstdint>

namespace pos::engine {

// Entry kinds.
inline constexpr std::int16_t kEntryReset = 1;
inline constexpr std::int16_t kEntryFirstDigit = 2;
inline constexpr std::int16_t kEntrySecondDigit = 3;
inline constexpr std::int16_t kEntryThirdDigit = 4;
inline constexpr std::int16_t kEntryLookUp = 5;
inline constexpr std::int16_t kEntrySiblings = 6;
inline constexpr std::int16_t kEntryWorkDigit3 = 7;
inline constexpr std::int16_t kEntryWorkDigit4 = 8;
inline constexpr std::int16_t kEntryWorkDigit5 = 9;
inline constexpr std::int16_t kEntryTenderList = 10;
inline constexpr std::int16_t kEntryMedia = 11;
inline constexpr std::int16_t kEntryFourDigitWork = 12;

// Outcomes (the main loop acts on them).
inline constexpr std::int16_t kItemDone = 0;
inline constexpr std::int16_t kItemNoCode = 1;
inline constexpr std::int16_t kItemRefused = 2;
inline constexpr std::int16_t kItemTenderCode = 3;
inline constexpr std::int16_t kItemCode801 = 4;
inline constexpr std::int16_t kItemOverLimit = 5;
inline constexpr std::int16_t kItemOutOfStock = 6;
inline constexpr std::int16_t kItemNothingEntered = 7;
inline constexpr std::int16_t kItemPrefixTaken = 10;
inline constexpr std::int16_t kItemNote = 11;
inline constexpr std::int16_t kItemPromptText = 12;
inline constexpr std::int16_t kItemGroupHeader = 15;
inline constexpr std::int16_t kItemPromptKind1 = 16;

// The order-key result that puts item entry in look-up mode (the preset loaders' silent
// look-ups): a found item is only located.
inline constexpr std::int16_t kLookUpMode = 1;

inline constexpr std::int16_t kOutOfStockMessage = 220;
inline constexpr std::int16_t kManagerMessage = 235;
inline constexpr int kLimitText = 40;

}  // namespace pos::engine
