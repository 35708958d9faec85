// Copies of the 256-byte pages of one open file (index nodes, records, map pages), kept beneath
// the index's 12-node cache so that searches and scans do not read the same bytes from the
// operating system again. Write-through: every page the file gets is put here as it is written,
// and a page whose write failed is dropped, so the copies never differ from what this process
// wrote. A file holds at most 32 768 pages at odd blocks (16-bit block numbers), so a page has a
// fixed place; room is taken 64 KB at a time up to the byte budget, then nothing more is kept.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/keyeddb/kf_layout.h"

namespace pos::kdb {

class BlockCache {
public:
    explicit BlockCache(std::size_t budget_bytes);

    // True and the page's bytes when held. Only pages at odd blocks are held.
    bool get(std::uint32_t block, std::uint8_t* page) const;
    void put(std::uint32_t block, const std::uint8_t* page);
    void forget(std::uint32_t block);

private:
    static constexpr unsigned kChunkPages = 256;
    static constexpr unsigned kChunks = (kMaxBlock + 1) / 2 / kChunkPages;
    struct Chunk {
        std::bitset<kChunkPages> held;
        std::uint8_t pages[kChunkPages][kPageBytes];
    };

    static bool cacheable(std::uint32_t block) { return block % 2 == 1 && block <= kMaxBlock; }

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::size_t chunks_left_;
};

}  // namespace pos::kdb
