// Byte layouts shared by the B-tree index file and the keyed data file: 128-byte blocks numbered
// from 1, every transfer 256 bytes (two blocks), a header at block 1 and allocation map pages of
// 2048 bits from block 3. Integers are little-endian; read and write them only through these
// helpers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_order.h"

namespace pos::kdb {

inline constexpr std::size_t kBlockBytes = 128;
inline constexpr std::size_t kPageBytes = 256;   // one transfer: a header, map page, node or record
inline constexpr unsigned kBitsPerMapPage = 2048;
inline constexpr std::uint16_t kFirstMapBlock = 3;
inline constexpr std::uint16_t kMaxMapPages = 32;  // n / 2048 + 1 for any 16-bit n
inline constexpr std::uint32_t kMaxBlock = 65535;  // block and record numbers are 16-bit
inline constexpr std::uint16_t kRecordKeyBytes = 22;  // a data-base record begins with its key

// Header bytes common to both files (bytes 0-5 differ: see the index header below).
inline constexpr std::size_t kHdrMapPages = 6;  // u16 number of map pages p
inline constexpr std::size_t kHdrOpenFlag = 8;  // u16, 1 while a program has the file open

// Index header, bytes 0-5; bytes 10-255 are zero.
inline constexpr std::size_t kHdrRoot = 0;        // u16 block of the root node
inline constexpr std::size_t kHdrKeySize = 2;     // u16 1..32
inline constexpr std::size_t kHdrMaxEntries = 4;  // u16 entries a node may hold

// Index node.
inline constexpr std::size_t kNodeLeafFlag = 0;  // 0xFF leaf, 0 interior
inline constexpr std::size_t kNodeNext = 1;      // u16 next node on the level, 0 none
inline constexpr std::size_t kNodePrev = 3;      // u16 previous node on the level, 0 none
inline constexpr std::size_t kNodeCount = 5;     // entry count
inline constexpr std::size_t kNodeEntries = 6;   // entries: key, tag, u16 value
inline constexpr std::uint8_t kLeafNode = 0xFF;
inline constexpr std::uint8_t kInteriorNode = 0;
inline constexpr std::uint8_t kDeletedTag = 0xFF;
inline constexpr std::uint16_t kMaxKeySize = 32;
static_assert(kNodeEntries + 7 * (kMaxKeySize + 3) <= kPageBytes, "crfile's node of 7 keys of 32 bytes");

using platform::get_u16;
using platform::put_u16;

inline std::uint64_t block_offset(std::uint32_t block) { return (std::uint64_t{block} - 1) * kBlockBytes; }

// Map page k (block 2k + 3) bit i stands for block 4096k + 1 + 2i; the most significant bit of
// each byte comes first.
inline std::uint16_t map_block_of(std::uint32_t block) {
    return static_cast<std::uint16_t>(2 * ((block - 1) / 4096) + kFirstMapBlock);
}
inline unsigned map_bit_of(std::uint32_t block) { return ((block - 1) / 2) % kBitsPerMapPage; }
inline std::uint32_t block_of_map_bit(std::uint16_t map_block, unsigned bit) {
    return (std::uint32_t{map_block} - kFirstMapBlock) * kBitsPerMapPage + 1 + 2 * bit;
}
inline bool map_test(const std::uint8_t* page, unsigned bit) { return page[bit / 8] & (0x80u >> (bit % 8)); }
inline void map_set(std::uint8_t* page, unsigned bit) {
    page[bit / 8] = static_cast<std::uint8_t>(page[bit / 8] | (0x80u >> (bit % 8)));
}
inline void map_clear(std::uint8_t* page, unsigned bit) {
    page[bit / 8] = static_cast<std::uint8_t>(page[bit / 8] & ~(0x80u >> (bit % 8)));
}
// First clear bit of a page at or after `from`, or kBitsPerMapPage when none.
inline unsigned map_first_clear(const std::uint8_t* page, unsigned from = 0) {
    for (unsigned bit = from; bit < kBitsPerMapPage; ++bit) {
        if (bit % 8 == 0) {
            while (bit < kBitsPerMapPage && page[bit / 8] == 0xFF) bit += 8;
            if (bit >= kBitsPerMapPage) break;
        }
        if (!map_test(page, bit)) return bit;
    }
    return kBitsPerMapPage;
}

// The first block past the map of a file with p map pages: the root of a new index, the first
// record of a new data file.
inline std::uint16_t first_block_past_map(std::uint16_t map_pages) {
    return static_cast<std::uint16_t>(2 * map_pages + 3);
}
inline std::uint16_t map_pages_for(std::uint16_t expected) { return static_cast<std::uint16_t>(expected / 2048 + 1); }

}  // namespace pos::kdb
