// The inventory view's edit of an item's stock record ("12" + the item number on the file server):
// the record is shown in the window side's item inventory dialog, a new purchase or a physical
// count updates the quantities, and at manager level 9 the record is written back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

struct Engine;

// The item inventory record in the shared record image.
namespace inventory_record {
inline constexpr std::size_t kIndex = 2;  // 20
inline constexpr std::size_t kLongName = 22;  // 24
inline constexpr std::size_t kPluReference = 58;  // 5
inline constexpr std::size_t kShortName = 94;  // 8 shown of 12
inline constexpr std::size_t kQoh = 134;  // i32 each
inline constexpr std::size_t kMoq = 142;
inline constexpr std::size_t kRoq = 146;
inline constexpr std::size_t kRop = 150;
inline constexpr std::size_t kPqi = 154;
inline constexpr std::size_t kQos = 158;
inline constexpr std::size_t kCpq = 166;
inline constexpr std::size_t kDepartment = 208;  // u16
inline constexpr std::size_t kBlankPart = 118;   // a new record: blanks, then zero bytes
}  // namespace inventory_record

// The dialog's exchange block: each field at its position, every 25-character slot ended by a
// NUL. The answer: 14 NUL-ended fields from byte 2.
namespace inventory_block {
inline constexpr std::size_t kSize = 350;
inline constexpr std::size_t kFlag = 0;
inline constexpr std::size_t kFieldCount = 1;
inline constexpr std::size_t kLongName = 2;
inline constexpr std::size_t kIndex = 27;
inline constexpr std::size_t kShortName = 52;
inline constexpr std::size_t kPluReference = 77;
inline constexpr std::size_t kQoh = 102;
inline constexpr std::size_t kPqi = 127;
inline constexpr std::size_t kQos = 152;
inline constexpr std::size_t kCpq = 177;
inline constexpr std::size_t kMoq = 202;
inline constexpr std::size_t kRoq = 227;
inline constexpr std::size_t kRop = 252;
inline constexpr std::size_t kDepartment = 277;
inline constexpr std::size_t kNumberWidth = 8;
inline constexpr std::size_t kFirstSlotEnd = 26;
inline constexpr std::size_t kSlot = 25;
inline constexpr std::size_t kLastSlotEnd = 326;
inline constexpr int kFields = 14;
inline constexpr std::size_t kAnswerFrom = 2;
inline constexpr std::size_t kAnswerField = 24;
}  // namespace inventory_block

inline constexpr std::int16_t kInventoryReviewPrompt = 871;
inline constexpr std::int16_t kInventorySoftKeys = 23;

// mode 1: the item already in the record image; other values read "12" + the entered code.
// result 1 when the edit took the entry.
void edit_inventory_item_run(Engine& e, std::int16_t mode, std::int16_t& result);

}  // namespace pos::engine
