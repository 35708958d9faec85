// The terminals' item file C:\TDRIVE\PLUFILE.DAT, built from the PLU pointer records ("18") of
// POS-R, and the per-item count that posting keeps in the item records ("12").
//
// PLUFILE.DAT: header 1 (445 bytes) and header 2 (205 bytes) hold the 640-byte table of item
// positions by code length; then 445-byte blocks of four 110-byte item entries, the last block
// marked 3. Every block starts with a marker byte, a 16-bit number and its 16-bit length.
#pragma once

#include <cstdint>
#include <string_view>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

namespace plu {
inline constexpr std::size_t kBlockBytes = 445;
inline constexpr std::size_t kHeader2Bytes = 205;
inline constexpr std::size_t kBlockHead = 5;       // marker, u16 number, u16 length
inline constexpr std::size_t kEntryBytes = 110;
inline constexpr std::size_t kEntriesPerBlock = 4;
inline constexpr std::size_t kTableBytes = 640;
inline constexpr std::size_t kHeader1Data = 440;   // table bytes 0-439
inline constexpr std::size_t kHeader2Data = 200;   // table bytes 440-639
inline constexpr std::size_t kFirstItemBlock = kBlockBytes + kHeader2Bytes;  // 650
inline constexpr int kMaxItems = 3350;
// The position table: five 16-bit counts, then the item numbers of the one-, two- and
// three-character codes.
inline constexpr std::size_t kItems = 0, kOneCount = 2, kTwoCount = 4, kThreeCount = 6, kFirstNine = 8;
inline constexpr std::size_t kOneList = 10, kTwoList = 30, kThreeList = 200;
inline constexpr int kOneMax = 10, kTwoMax = 85, kThreeMax = 220;
// The signed 32-bit count of an item record "12".
inline constexpr std::size_t kItemCount = 134;
}  // namespace plu

inline constexpr char kPluFilePath[] = "C:\\TDRIVE\\PLUFILE.DAT";

// Builds the file under a temporary name and renames it, so the terminal server never serves
// half a file; the position table stays in ctx.plu_positions. False when it could not be written.
bool build_plu_file(ServerContext& ctx);
// Deletes the file so that it is built again.
void remove_plu_file(ServerContext& ctx);
// Mode -1 subtracts the value from the item's count, 0 sets it, 1 adds it. The item record is
// created when missing. Silent when the data base is not open.
void update_item_count(ServerContext& ctx, int mode, std::string_view item_code, std::int32_t value);
// A new item record with the key ("???" as its names); returns its record number, 0 on a failure.
std::uint16_t create_item_record(ServerContext& ctx, const std::uint8_t* key, int key_length, std::uint8_t* record,
                                 int record_length, const char* fcb);

}  // namespace pos::queues
