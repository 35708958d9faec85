// Item entry: turns a key or a typed code into the item entry record. One state machine with
// twelve entry kinds: the listing kinds offer the groups and items whose codes continue what was
// typed, the look-up kinds find a complete code and fill the entry record (price level, flags,
// price entry, amount, the item's price limit). Lines are not added here: the caller hands the
// finished entry record to add_check_line.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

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

// kind 1-12, the key just read (a digit, or a preset or panel key with the high bit set).
void enter_plu_item(Engine& e, std::int16_t kind, std::uint8_t key, std::int16_t& outcome);
// 0, or 1 for a manager-only item while the signed-on level is not 9 (message 235 shown). A
// funds-on-deposit item refreshes the totals.
void check_special_item(Engine& e, std::int16_t& outcome);

}  // namespace pos::engine
