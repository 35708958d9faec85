// Creating, opening and closing an index; the node cache, the node map and the end-of-operation
// write-back.
#include "common/keyeddb/btree_index.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/keyeddb/btree_salvage.h"

namespace pos::kdb {

IndexControlBlock::IndexControlBlock(KfEnv& env, std::filesystem::path path,
                                     std::unique_ptr<platform::RandomFile> file)
    : env_(env), path_(std::move(path)), file_(std::move(file)), pages_(env.block_cache_bytes) {}

IndexControlBlock::~IndexControlBlock() = default;

int IndexControlBlock::create(KfEnv& env, const std::filesystem::path& path, std::uint16_t key_size,
                              std::uint16_t max_entries, std::uint16_t expected_keys) {
    return create_with_pages(env, path, key_size, max_entries, map_pages_for(expected_keys));
}

// Lays out a new index: the header at block 1, the map pages, then one leaf as root. Each write
// depends on those before it, so nothing more is written after a failure, and finish_created_file
// receives the outcome.
int IndexControlBlock::create_with_pages(KfEnv& env, const std::filesystem::path& path, std::uint16_t key_size,
                                         std::uint16_t max_entries, std::uint16_t map_pages) {
    bool shape_ok = key_size >= 1 && key_size <= kMaxKeySize && max_entries >= 3 &&
                    max_entries <= max_entries_for(key_size) && map_pages >= 1 && map_pages <= kMaxMapPages;
    if (!shape_ok) {
        env.kferr = kKfCannotOpen;
        return 0;
    }
    auto file = create_empty_file(env, path);
    if (!file) return 0;
    std::uint16_t root = first_block_past_map(map_pages);
    std::uint8_t page[kPageBytes] = {};
    put_u16(page + kHdrRoot, root);
    put_u16(page + kHdrKeySize, key_size);
    put_u16(page + kHdrMaxEntries, max_entries);
    put_u16(page + kHdrMapPages, map_pages);
    bool ok = file->write_at(block_offset(1), page, kPageBytes);
    std::memset(page, 0, kPageBytes);
    for (std::uint16_t k = 0; ok && k < map_pages; ++k) ok = file->write_at(block_offset(kFirstMapBlock + 2 * k), page, kPageBytes);
    // The first page also covers the header, the map pages and the root.
    for (unsigned bit = 0; bit < map_pages + 2u; ++bit) map_set(page, bit);
    // With one map page the bits 0, 1 and 2 are set by now, so the first node that getfreenode
    // hands out lies behind the root.
    ok = ok && file->write_at(block_offset(kFirstMapBlock), page, kPageBytes);
    std::memset(page, 0, kPageBytes);
    page[kNodeLeafFlag] = kLeafNode;
    // No key compares below all zeros, so a search for the last entry not above a key has an entry
    // to stop at.
    page[kNodeCount] = 1;  // the all-zero sentinel entry
    ok = ok && file->write_at(block_offset(root), page, kPageBytes) && file->sync();
    return finish_created_file(env, std::move(file), path, ok);
}

// Checks the header, marks the file open on disk and loads the root and the first map page. On
// nullptr the reason is in kferr. A file found already marked is still returned, with unclean_ set
// and kKfWasOpen in kferr, so a nonzero kferr alone does not mean failure.
std::unique_ptr<IndexControlBlock> IndexControlBlock::open_file(KfEnv& env, const std::filesystem::path& path) {
    auto file = open_existing_file(env, path);
    if (!file) return nullptr;
    std::unique_ptr<IndexControlBlock> icb(new (std::nothrow) IndexControlBlock(env, path, std::move(file)));
    if (!icb) {
        env.kferr = kKfNoMemory;
        return nullptr;
    }
    IndexControlBlock& x = *icb;
    if (!x.read_page(1, x.header_)) {
        env.kferr = kKfBadHeader;
        return nullptr;
    }
    x.root_ = get_u16(x.header_ + kHdrRoot);
    x.key_size_ = get_u16(x.header_ + kHdrKeySize);
    x.max_entries_ = get_u16(x.header_ + kHdrMaxEntries);
    x.map_pages_ = get_u16(x.header_ + kHdrMapPages);
    // A header outside the layout's rules would make nodes overrun their 256 bytes: refuse it.
    bool shape_ok = x.key_size_ >= 1 && x.key_size_ <= kMaxKeySize && x.max_entries_ >= 3 &&
                    x.max_entries_ <= max_entries_for(x.key_size_) && x.map_pages_ >= 1 &&
                    x.map_pages_ <= kMaxMapPages && x.valid_node_block(x.root_);
    if (!shape_ok) {
        env.kferr = kKfBadHeader;
        return nullptr;
    }
    x.level_ = 0;
    x.path_blocks_[0] = x.root_;
    x.cur_block_ = x.root_;
    x.cur_entry_ = 1;
    if (get_u16(x.header_ + kHdrOpenFlag) != 0) {
        env.kferr = kKfWasOpen;
        x.unclean_ = true;
    }
    // The flag must be on disk before any change is, so that a stop at any later moment is seen.
    put_u16(x.header_ + kHdrOpenFlag, 1);
    if (!x.write_page(1, x.header_) || !x.file_->sync()) {
        env.kferr = kKfWriteBack;
        return nullptr;
    }
    x.unsynced_ = false;
    // A negative size counts as 0, which makes write_page ask the file again at its next write.
    x.known_size_ = std::max<long long>(x.file_->size(), 0);
    // Keeps a kKfWasOpen noted above for the caller across the loads that follow.
    std::uint16_t saved = env.kferr;
    if (!x.getnode(x.root_) || !x.read_page(kFirstMapBlock, x.map_page_)) {
        env.kferr = kKfBadHeader;
        return nullptr;
    }
    env.kferr = saved;
    return icb;
}

// An index whose last user did not close it is not used as it stands: ownership passes to the
// salvage, which returns the index rebuilt from the leaves.
std::unique_ptr<IndexControlBlock> IndexControlBlock::open(KfEnv& env, const std::filesystem::path& path) {
    auto icb = open_as_found(env, path);
    if (!icb || !icb->unclean_) return icb;
    return IndexSalvage::rebuild_from_leaves(std::move(icb));
}

// Opens without any repair. kferr is cleared first, so that a value found afterwards belongs to
// this open.
std::unique_ptr<IndexControlBlock> IndexControlBlock::open_as_found(KfEnv& env, const std::filesystem::path& path) {
    env.kferr = kKfOk;
    return open_file(env, path);
}

// Writes the map page, makes everything durable and only then clears the open flag. Should that
// last write be lost in a stop, the flag still reads 1 and the next open rebuilds the index. On a
// return of 0 after a failed step the file is still held.
int IndexControlBlock::close() {
    if (!file_) return 0;
    if (!write_page(map_block_, map_page_)) {
        env_.kferr = kKfWriteBack;
        return 0;
    }
    map_dirty_ = false;
    // What the file holds must be durable before the flag says it is whole.
    if (!sync()) {
        env_.kferr = kKfWriteBack;
        return 0;
    }
    // The header is left alone here, so the flag on disk stays 1 and the next open goes through
    // the salvage.
    if (damaged_) {
        env_.note("index " + path_.filename().string() + " left marked open after a failed write; it is repaired when next opened");
        file_.reset();
        return 1;
    }
    std::uint8_t header[kPageBytes];
    if (!read_page(1, header)) {
        env_.kferr = kKfBadHeader;
        return 0;
    }
    put_u16(header + kHdrOpenFlag, 0);
    if (!write_page(1, header)) {
        env_.kferr = kKfWriteBack;
        return 0;
    }
    file_.reset();
    return 1;
}

// Lets go of the file without writing the map page or clearing the open flag, so a later open
// finds the index unclean.
void IndexControlBlock::abandon() { file_.reset(); }

bool IndexControlBlock::sync() {
    if (!file_) return false;
    if (!unsynced_) return true;
    if (!file_->sync()) return false;
    unsynced_ = false;
    return true;
}

// Takes the page from the page cache or else from the file. A short read is a failure and is not
// cached.
bool IndexControlBlock::read_page(std::uint16_t block, std::uint8_t* page) {
    if (block < 1) return false;
    if (pages_.get(block, page)) return true;
    if (file_->read_at(block_offset(block), page, kPageBytes) != static_cast<long>(kPageBytes)) return false;
    pages_.put(block, page);
    return true;
}

bool IndexControlBlock::write_page(std::uint16_t block, const std::uint8_t* page) {
    // Set before the write, because a write that fails may still have changed part of the file.
    unsynced_ = true;
    const long long end = static_cast<long long>(block_offset(block) + kPageBytes);
    // The file is asked for its size only when the write ends past the known end, which spares the
    // call for writes inside it.
    const long long size_before = end > known_size_ ? file_->size() : known_size_;
    if (!file_->write_at(block_offset(block), page, kPageBytes)) {
        pages_.forget(block);  // the file may hold part of it
        return false;
    }
    pages_.put(block, page);
    if (end > size_before) take_room_after(block, size_before);
    known_size_ = std::max(known_size_, end);
    return true;
}

// Zeroed blocks after `block`, which was written past the end of the file (size_before), up to
// the next multiple of the room asked for: never past the node map's range, which ends at a
// multiple of 512 KiB (or at 8 MiB, the end of block 65535). A write that fails is left alone:
// the blocks are free in the map either way, and a later growth tries again.
void IndexControlBlock::take_room_after(std::uint16_t block, long long size_before) {
    constexpr std::size_t kZeroBytes = 16384;
    static const std::uint8_t kZeros[kZeroBytes] = {};
    const long long room = static_cast<long long>(env_.index_room_bytes);
    if (room <= 0 || size_before < 0) return;
    const long long map_end =
        std::min<long long>(4096LL * map_pages_, kMaxBlock + 1LL) * static_cast<long long>(kBlockBytes);
    const long long end = static_cast<long long>(block_offset(block) + kPageBytes);
    // Rounds up to a multiple of the room: with a room of 65536 and an end of 66048 the result is
    // 131072. An end already on a multiple gives itself, and nothing is written.
    const long long room_end = std::min((end + room - 1) / room * room, map_end);
    for (long long at = end; at < room_end;) {
        const std::size_t n = static_cast<std::size_t>(std::min<long long>(room_end - at, kZeroBytes));
        if (!file_->write_at(static_cast<std::uint64_t>(at), kZeros, n)) return;
        at += static_cast<long long>(n);
        // Moved on after each piece, so that it stays right when a later piece fails.
        known_size_ = at;
    }
}

// A page covers two blocks and starts at an odd one, so an even number would point into the middle
// of a page. This stops a damaged link before it is read.
bool IndexControlBlock::valid_node_block(std::uint16_t block) const {
    return block >= first_block_past_map(map_pages_) && (block % 2) == 1;
}

// Makes a block the current node, looking in the node cache, then among this operation's changed
// nodes, then in the page cache or file. Only an image from the last source is checked for its
// shape. On failure node_ and cur_block_ keep their old values.
bool IndexControlBlock::getnode(std::uint16_t block) {
    ++clock_;
    for (auto& c : cache_) {
        if (c.block == block) {
            c.used = clock_;
            std::memcpy(node_, c.image, kPageBytes);
            cur_block_ = block;
            return true;
        }
    }
    // Within an operation a changed node may have left the cache before it was written.
    const std::uint8_t* image = nullptr;
    for (int i = 0; i < pending_count_; ++i) {
        if (pending_[i].block == block) image = pending_[i].image;
    }
    std::uint8_t scratch[kPageBytes];
    if (!image) {
        if (!valid_node_block(block) || !read_page(block, scratch)) {
            env_.kferr = kKfIo;
            return false;
        }
        bool sane = (scratch[kNodeLeafFlag] == kLeafNode || scratch[kNodeLeafFlag] == kInteriorNode) &&
                    scratch[kNodeCount] <= max_entries_;
        if (!sane) {
            env_.kferr = kKfIo;
            return false;
        }
        image = scratch;
    }
    std::memcpy(node_, image, kPageBytes);
    cur_block_ = block;
    // Enters the node in the cache without marking it changed. cur_block_ must be set by now, as
    // putnode files the image under it.
    putnode(false);
    return true;
}

// Stores node_ as the image of cur_block_: in the slot that already holds the block, else in an
// empty one, else in the least recently used. A dirty node is also queued for finish_op. Changing
// it again replaces the queued image but keeps its place, so the write order follows the first
// change.
void IndexControlBlock::putnode(bool dirty) {
    CacheEntry* slot = nullptr;
    for (auto& c : cache_) {
        if (c.block == cur_block_) slot = &c;
    }
    for (int i = 0; !slot && i < kCacheSize; ++i) {
        if (cache_[i].block == 0) slot = &cache_[i];
    }
    if (!slot) {
        slot = &cache_[0];
        for (auto& c : cache_) {
            if (c.used < slot->used) slot = &c;
        }
    }
    slot->block = cur_block_;
    slot->used = ++clock_;
    std::memcpy(slot->image, node_, kPageBytes);
    if (!dirty) return;
    for (int i = 0; i < pending_count_; ++i) {
        if (pending_[i].block == cur_block_) {
            std::memcpy(pending_[i].image, node_, kPageBytes);
            return;
        }
    }
    // A split cascade of 9 levels changes at most 28 nodes; the array cannot fill.
    static_assert(kMaxPending >= 3 * (kMaxLevel + 1) + 1);
    Pending& p = pending_[pending_count_++];
    p.block = cur_block_;
    p.fresh = false;
    // Nodes handed out by getfreenode in this operation are marked, as finish_op writes them ahead
    // of the others.
    for (int i = 0; i < fresh_count_; ++i) p.fresh = p.fresh || fresh_[i] == cur_block_;
    std::memcpy(p.image, node_, kPageBytes);
}

// Takes the first clear bit of the current map page and goes on to the next page when this one is
// full. The bit is set in memory only; finish_op writes the page. Returns 0, which is no valid
// node block, when there is no room or a page cannot be read or written.
std::uint16_t IndexControlBlock::getfreenode() {
    for (;;) {
        unsigned bit = map_first_clear(map_page_);
        if (bit < kBitsPerMapPage) {
            std::uint32_t block = block_of_map_bit(map_block_, bit);
            // Tested while still 32 bits wide, since a block past kMaxBlock would wrap to a low
            // number when narrowed.
            if (block > kMaxBlock || fresh_count_ == kMaxFresh) break;
            map_set(map_page_, bit);
            map_dirty_ = true;
            fresh_[fresh_count_++] = static_cast<std::uint16_t>(block);
            return static_cast<std::uint16_t>(block);
        }
        if (map_dirty_) {
            // The bits set so far must reach the file before the next page takes this one's place
            // in memory.
            if (!write_page(map_block_, map_page_)) break;
            map_dirty_ = false;
        }
        std::uint16_t next = static_cast<std::uint16_t>(map_block_ + 2);
        // Read into a local page, so that a failed read leaves the current map page whole.
        std::uint8_t page[kPageBytes];
        if (next >= first_block_past_map(map_pages_) || !read_page(next, page)) break;
        std::memcpy(map_page_, page, kPageBytes);
        map_block_ = next;
    }
    env_.kferr = kKfIo;
    return 0;
}

// Must run before the first change of an operation: it empties the lists and notes the root that
// forget_op goes back to.
void IndexControlBlock::begin_op() {
    pending_count_ = 0;
    fresh_count_ = 0;
    root_at_start_ = root_;
    header_dirty_ = false;
}

// Keeps the open flag at 1, since the file is still in use; close clears it.
bool IndexControlBlock::write_header() {
    put_u16(header_ + kHdrRoot, root_);
    put_u16(header_ + kHdrOpenFlag, 1);
    return write_page(1, header_);
}

// Writes the queued changes to the file but does not make them durable; that is left to sync or
// close. The first failed write ends the rest.
int IndexControlBlock::finish_op() {
    // Map page, then nodes nobody points to yet, then the changed nodes in the order they were
    // changed (leaf level first), then the header: a stop between two writes leaves every key
    // in some leaf on disk.
    bool ok = !map_dirty_ || write_page(map_block_, map_page_);
    if (ok) map_dirty_ = false;
    for (int i = 0; ok && i < pending_count_; ++i) {
        if (pending_[i].fresh) ok = write_page(pending_[i].block, pending_[i].image);
    }
    for (int i = 0; ok && i < pending_count_; ++i) {
        if (!pending_[i].fresh) ok = write_page(pending_[i].block, pending_[i].image);
    }
    if (ok && header_dirty_) ok = write_header();
    if (ok) {
        pending_count_ = 0;
        return 1;
    }
    // The file may now hold part of the operation. This makes close leave the open flag set, which
    // leads the next open to the repair.
    damaged_ = true;
    env_.note("index " + path_.filename().string() + ": a write failed; the index is repaired when next opened");
    forget_op();
    env_.kferr = kKfWriteBack;
    return 0;
}

int IndexControlBlock::fail_op() {
    // Nothing of this operation reached the file: take back the map bits it set.
    std::uint16_t err = env_.kferr;
    // The page cache has the map page as last written, without the bits set since.
    if (map_dirty_ && read_page(map_block_, map_page_)) map_dirty_ = false;
    forget_op();
    env_.kferr = err;
    return 0;
}

// The cached images of changed nodes were not all written, so their slots are emptied (block 0)
// and later reads go past them. The old root must be back before reset_position, which loads
// whatever root_ names.
void IndexControlBlock::forget_op() {
    for (int i = 0; i < pending_count_; ++i) {
        for (auto& c : cache_) {
            if (c.block == pending_[i].block) c.block = 0;
        }
    }
    pending_count_ = 0;
    root_ = root_at_start_;
    header_dirty_ = false;
    reset_position();
}

// Puts the position back on the root's first entry. A root that cannot be loaded is not reported
// here: kferr keeps the value it had, so the error that led here is not hidden.
void IndexControlBlock::reset_position() {
    level_ = 0;
    path_blocks_[0] = root_;
    cur_entry_ = 1;
    std::uint16_t err = env_.kferr;
    if (!getnode(root_)) cur_block_ = root_;
    env_.kferr = err;
}

}  // namespace pos::kdb
