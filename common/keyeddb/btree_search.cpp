// The search side of the index: positioning inside a node, descending to a leaf, and stepping
// along a level in either direction.
#include <cstring>

#include "common/keyeddb/btree_index.h"

namespace pos::kdb {

// An entry is the key, one tag byte and the 16-bit value, key_size_ + 3 bytes in all: with a
// 10-byte key the tag is at offset 10 and the value at 11.
void IndexControlBlock::set_entry(std::uint8_t* e, const std::uint8_t* key, std::uint16_t value, std::uint8_t tag) {
    std::memcpy(e, key, key_size_);
    e[key_size_] = tag;
    put_u16(e + key_size_ + 1, value);
}

// Scans the entries, which must be in ascending order, and returns 1 for an equal key. Otherwise
// cur_entry_ is left on the last entry below the key: among 10, 20 and 30, a search for 25 stops
// at entry 3 and leaves 2.
int IndexControlBlock::searchnode(const std::uint8_t* key) {
    int count = node_[kNodeCount];
    if (count == 0) {
        cur_entry_ = 0;
        return 0;
    }
    for (int i = 1; i <= count; ++i) {
        int c = std::memcmp(entry(i), key, key_size_);  // unsigned bytes, as compare_field
        if (c == 0) {
            cur_entry_ = i;
            return 1;
        }
        if (c > 0) {
            // A key below the first entry still lands on entry 1, so that a descent has a child to
            // follow; 0 is kept for an empty node.
            cur_entry_ = i == 1 ? 1 : i - 1;
            return 0;
        }
    }
    cur_entry_ = count;
    return 0;
}

// Leaves the leaf in node_ and the blocks passed on the way in path_blocks_, but does not position
// cur_entry_ in the leaf: find and lookup call searchnode for that.
bool IndexControlBlock::descend(const std::uint8_t* key) {
    level_ = 0;
    std::uint16_t block = root_;
    for (;;) {
        if (!getnode(block)) {
            env_.kferr = kKfIo;
            return false;
        }
        path_blocks_[level_] = block;
        if (node_[kNodeLeafFlag] == kLeafNode) return true;
        searchnode(key);
        // The depth limit keeps path_blocks_ within its bounds and also ends a descent that runs
        // round a ring of interior nodes.
        if (level_ >= kMaxLevel || cur_entry_ == 0) {
            env_.kferr = kKfIo;
            return false;
        }
        block = entry_value(cur_entry_);
        ++level_;
    }
}

void IndexControlBlock::copy_out(std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag) {
    if (cur_entry_ < 1) return;
    if (key) std::memcpy(key, entry(cur_entry_), key_size_);
    if (value) *value = entry_value(cur_entry_);
    if (tag) *tag = entry_tag(cur_entry_);
}

int IndexControlBlock::find(int mode, std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag) {
    env_.kferr = kKfOk;
    if (mode < 1 || mode > 4) {
        env_.kferr = kKfBadMode;
        return 0;
    }
    // Modes 3 and 4 go on from the entry the last search left in memory; for them key is an
    // output, not something to search for.
    if (mode >= 3) return step(mode == 3 ? 1 : -1, key, value, tag);
    if (!descend(key)) return 0;
    int found = searchnode(key);
    if (cur_entry_ < 1) return 0;
    // Filled in even when mode 1 then returns 0, with the entry the search stopped on, so the
    // result must be tested before they are used.
    if (value) *value = entry_value(cur_entry_);
    if (tag) *tag = entry_tag(cur_entry_);
    if (mode == 1) return found && entry_tag(cur_entry_) != kDeletedTag;
    if (entry_tag(cur_entry_) != kDeletedTag) {
        std::memcpy(key, entry(cur_entry_), key_size_);
        return 1;
    }
    return step(-1, key, value, tag);
}

// Returns 1 when found, 0 when absent and -1 when the descent failed. A deleted entry counts as
// found, and its tag tells; kferr is put back as well, so a failure shows in the result alone.
int IndexControlBlock::lookup(const std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag) {
    // The caller may be walking the index with modes 3 and 4: keep its position.
    const std::uint16_t err = env_.kferr, level = level_, block = cur_block_;
    const int at = cur_entry_;
    std::uint16_t path[kMaxLevel + 1];
    std::uint8_t node[kPageBytes];
    std::memcpy(path, path_blocks_, sizeof path);
    std::memcpy(node, node_, kPageBytes);
    int result = -1;
    if (descend(key)) {
        result = searchnode(key);
        if (result == 1) {
            if (value) *value = entry_value(cur_entry_);
            if (tag) *tag = entry_tag(cur_entry_);
        }
    }
    level_ = level;
    cur_block_ = block;
    cur_entry_ = at;
    std::memcpy(path_blocks_, path, sizeof path);
    std::memcpy(node_, node, kPageBytes);
    env_.kferr = err;
    return result;
}

// A return of 0 means the end of the level, or a failure when kferr was set to kKfIo.
int IndexControlBlock::step(int direction, std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag) {
    // Links of a damaged file could form a ring; no level has more nodes than blocks exist.
    long hops_left = 65536;
    for (;;) {
        int count = node_[kNodeCount];
        if (direction > 0 && cur_entry_ < count) {
            ++cur_entry_;
        } else if (direction < 0 && cur_entry_ > 1 && cur_entry_ <= count) {
            --cur_entry_;
        } else {
            std::uint16_t link = get_u16(node_ + (direction > 0 ? kNodeNext : kNodePrev));
            if (link == 0) return 0;
            if (--hops_left == 0 || !getnode(link)) {
                env_.kferr = kKfIo;
                return 0;
            }
            cur_entry_ = direction > 0 ? 1 : node_[kNodeCount];
            // With no entries here neither move above is possible, so the next turn follows this
            // node's own link.
            if (node_[kNodeCount] == 0) continue;
        }
        path_blocks_[level_] = cur_block_;
        copy_out(key, value, tag);
        if (entry_tag(cur_entry_) != kDeletedTag) return 1;
    }
}

int IndexControlBlock::first(std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag) {
    std::memset(key, 0, key_size_);
    int r = find(2, key, value, tag);
    bool all_zero = true;
    for (int i = 0; i < key_size_; ++i) all_zero = all_zero && key[i] == 0;
    // The zero key finds the sentinel at the head of the index, so one step forward gives the
    // first real key.
    if (all_zero) r = find(3, key, value, tag);
    return r;
}

// No key sorts above all 0xFF bytes, so mode 2 lands on the highest entry, or steps back from it
// when it is deleted.
int IndexControlBlock::last(std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag) {
    std::memset(key, 0xFF, key_size_);
    return find(2, key, value, tag);
}

// Deleted entries and the sentinel are passed to fn too. When fn returns false the walk ends with
// true; false is kept for read failures. The walk moves node_ and cur_entry_, so a walk with modes
// 3 and 4 loses its place, and fn must not search this index itself.
bool IndexControlBlock::walk_entries(
    const std::function<bool(const std::uint8_t* key, std::uint8_t tag, std::uint16_t value)>& fn) {
    // Down the leftmost children to the first leaf, then along the leaf level.
    std::uint8_t zero[kMaxKeySize] = {};
    if (!descend(zero)) return false;
    long hops_left = 65536;
    for (;;) {
        for (int i = 1; i <= node_[kNodeCount]; ++i) {
            cur_entry_ = i;
            if (!fn(entry(i), entry_tag(i), entry_value(i))) return true;
        }
        std::uint16_t next = get_u16(node_ + kNodeNext);
        if (next == 0) return true;
        if (--hops_left == 0 || !getnode(next)) {
            env_.kferr = kKfIo;
            return false;
        }
    }
}

}  // namespace pos::kdb
