/*
 * Keeps page copies in chunks of 256 that are allocated on first use; a block number leads
 * straight to its chunk and place, and a bit per page tells whether the bytes there count.
 */
#include "common/keyeddb/kf_block_cache.h"

#include <cstring>
#include <new>

namespace pos::kdb {

BlockCache::BlockCache(std::size_t budget_bytes)
    : chunks_(kChunks), chunks_left_(budget_bytes / sizeof(Chunk)) {}

bool BlockCache::get(std::uint32_t block, std::uint8_t* page) const {
    if (!cacheable(block)) return false;
    // Block 513 gives slot 256: chunk 1, place 0.
    std::uint32_t slot = (block - 1) / 2;
    const Chunk* c = chunks_[slot / kChunkPages].get();
    if (!c || !c->held[slot % kChunkPages]) return false;
    std::memcpy(page, c->pages[slot % kChunkPages], kPageBytes);
    return true;
}

void BlockCache::put(std::uint32_t block, const std::uint8_t* page) {
    if (!cacheable(block)) return;
    std::uint32_t slot = (block - 1) / 2;
    auto& c = chunks_[slot / kChunkPages];
    if (!c) {
        if (chunks_left_ == 0) return;
        c.reset(new (std::nothrow) Chunk);
        if (!c) return;
        --chunks_left_;
    }
    std::memcpy(c->pages[slot % kChunkPages], page, kPageBytes);
    // Set only after the copy, since a new chunk's page bytes start out uninitialized.
    c->held.set(slot % kChunkPages);
}

void BlockCache::forget(std::uint32_t block) {
    if (!cacheable(block)) return;
    std::uint32_t slot = (block - 1) / 2;
    if (auto& c = chunks_[slot / kChunkPages]) c->held.reset(slot % kChunkPages);
}

}  // namespace pos::kdb
