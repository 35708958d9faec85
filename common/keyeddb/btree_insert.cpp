// The insert side of the index: adding a key (splitting full nodes up to a new root) and
// changing the value and tag of a live key.
#include <cstdio>
#include <cstring>

#include "common/keyeddb/btree_index.h"

namespace pos::kdb {

// Puts the entry at its place in ascending key order in node_, or overwrites the one with the same
// key. It does not compare with max_entries_, so the node must have room; only node_ changes, so
// putnode(true) has to follow.
void IndexControlBlock::insert(const std::uint8_t* key, std::uint16_t value, std::uint8_t tag) {
    int count = node_[kNodeCount];
    int at = count + 1;
    for (int i = 1; i <= count; ++i) {
        int c = std::memcmp(entry(i), key, key_size_);
        if (c == 0) {
            set_entry(entry(i), key, value, tag);
            cur_entry_ = i;
            return;
        }
        if (c > 0) {
            at = i;
            break;
        }
    }
    // With 5 entries and at = 3, entries 3 to 5 move to 4 to 6; the ranges overlap, hence memmove.
    if (at <= count) std::memmove(entry(at + 1), entry(at), (count - at + 1) * entry_size());
    set_entry(entry(at), key, value, tag);
    node_[kNodeCount] = static_cast<std::uint8_t>(count + 1);
    cur_entry_ = at;
}

// Splits the full node in node_ (B) into B and a new right-hand neighbour N, and adds the new
// entry to one of them. Afterwards node_ may hold N or the node after it, so the caller must save
// what it needs of B first.
bool IndexControlBlock::split(const std::uint8_t* key, std::uint16_t value, std::uint8_t tag, std::uint8_t* new_first,
                              std::uint16_t* new_block) {
    std::uint16_t n_block = getfreenode();
    if (n_block == 0) {
        env_.kferr = kKfNoFreeNode;
        return false;
    }
    // With 7 entries, cur_entry_ 2 gives k = 3 (3 stay, 4 move) and cur_entry_ 5 gives k = 4 (4
    // stay, 3 move).
    const int m = node_[kNodeCount];
    const std::uint16_t b_block = cur_block_;
    const std::uint16_t old_next = get_u16(node_ + kNodeNext);
    // B keeps half, one more when the new key belongs in the upper half.
    const int k = m / 2 + (cur_entry_ > m / 2 ? 1 : 0);

    std::uint8_t other[kPageBytes] = {};
    other[kNodeLeafFlag] = node_[kNodeLeafFlag];
    put_u16(other + kNodeNext, old_next);
    put_u16(other + kNodePrev, b_block);
    other[kNodeCount] = static_cast<std::uint8_t>(m - k);
    std::memcpy(other + kNodeEntries, entry(k + 1), (m - k) * entry_size());
    std::memset(entry(k + 1), 0, (m - k) * entry_size());
    node_[kNodeCount] = static_cast<std::uint8_t>(k);
    put_u16(node_ + kNodeNext, n_block);
    // This key goes up to the parent for N. It remains N's first key, because a smaller new key
    // goes into B.
    std::memcpy(new_first, other + kNodeEntries, key_size_);
    *new_block = n_block;

    // Store B, then N; the path names the node that took the new entry.
    const bool into_b = std::memcmp(key, new_first, key_size_) < 0;
    // insert works on node_, so B has to be finished and put before N is copied over it.
    if (into_b) insert(key, value, tag);
    putnode(true);
    std::memcpy(node_, other, kPageBytes);
    cur_block_ = n_block;
    if (!into_b) insert(key, value, tag);
    putnode(true);
    path_blocks_[level_] = into_b ? b_block : n_block;

    // The old right neighbour still links back to B; unless it names N, a backward walk would miss
    // N's entries. 0 means there is no right neighbour.
    if (old_next != 0) {
        if (!getnode(old_next)) {
            env_.kferr = kKfIo;
            return false;
        }
        put_u16(node_ + kNodePrev, n_block);
        putnode(true);
    }
    return true;
}

// Makes an interior node over the two halves of the old root, each entry holding a half's first
// key and, as its value, its block number. The path is cut to the new root alone, so the position
// must be found again.
bool IndexControlBlock::grow_root(const std::uint8_t* old_first, std::uint16_t old_block, const std::uint8_t* new_first,
                                  std::uint16_t new_block) {
    std::uint16_t r = getfreenode();
    if (r == 0) {
        env_.kferr = kKfNoFreeNode;
        return false;
    }
    std::memset(node_, 0, kPageBytes);
    node_[kNodeLeafFlag] = kInteriorNode;
    cur_block_ = r;
    insert(old_first, old_block, 0);
    insert(new_first, new_block, 0);
    putnode(true);
    level_ = 0;
    path_blocks_[0] = r;
    root_ = r;
    header_dirty_ = true;
    return true;
}

int IndexControlBlock::add(const std::uint8_t* key_in, std::uint16_t value, std::uint8_t tag) {
    env_.kferr = kKfOk;
    std::uint8_t key[kMaxKeySize];
    std::memcpy(key, key_in, key_size_);
    begin_op();
    std::uint16_t found_value = 0;
    std::uint8_t found_tag = 0;
    std::uint8_t probe[kMaxKeySize];
    std::memcpy(probe, key, key_size_);
    if (find(1, probe, &found_value, &found_tag)) {
        env_.kferr = kKfKeyPresent;
        return 0;
    }
    // find also returns 0 when it fails; only kKfOk means that the key is absent.
    if (env_.kferr != kKfOk) return 0;
    // Must come before the next test, which uses level_ as an index into path_blocks_.
    if (level_ > kMaxLevel) {
        env_.kferr = kKfTooDeep;
        return 0;
    }
    if (cur_block_ != path_blocks_[level_]) {
        char line[96];
        std::snprintf(line, sizeof line, "\nfind level error: %d %d %d %p %p %d", cur_block_, level_,
                      path_blocks_[level_], static_cast<void*>(this), static_cast<void*>(cache_), cache_[0].block);
        env_.note(line);
        return 0;
    }
    // A deleted entry of the same key is taken back.
    if (cur_entry_ >= 1 && std::memcmp(entry(cur_entry_), key, key_size_) == 0) {
        set_entry(entry(cur_entry_), key, value, tag);
        putnode(true);
        return finish_op();
    }

    std::uint8_t pend_key[kMaxKeySize];
    std::memcpy(pend_key, key, key_size_);
    std::uint16_t pend_value = value;
    std::uint8_t pend_tag = tag;
    bool split_any = false;
    // Each pass splits one full level and carries the new node's first key and block number up as
    // the entry to add to the parent. It ends at a node with room, or at level 0, where a new root
    // is made.
    while (node_[kNodeCount] + 1 > max_entries_) {
        split_any = true;
        std::uint8_t old_first[kMaxKeySize];
        std::memcpy(old_first, entry(1), key_size_);
        const std::uint16_t old_block = cur_block_;
        std::uint8_t new_first[kMaxKeySize];
        std::uint16_t new_block = 0;
        if (!split(pend_key, pend_value, pend_tag, new_first, &new_block)) return fail_op();
        if (level_ == 0) {
            if (!grow_root(old_first, old_block, new_first, new_block)) return fail_op();
            return reposition_after_split(key, finish_op());
        }
        --level_;
        if (!getnode(path_blocks_[level_])) {
            env_.kferr = kKfIo;
            return fail_op();
        }
        std::memcpy(pend_key, new_first, key_size_);
        pend_value = new_block;
        pend_tag = 0;
        // Sets cur_entry_ for the parent, which split reads to choose the halves if this node is
        // full too.
        searchnode(pend_key);
    }
    insert(pend_key, pend_value, pend_tag);
    putnode(true);
    int r = finish_op();
    return split_any ? reposition_after_split(key, r) : r;
}

// Descends from the root again, since the splits left the position higher up. The add has already
// succeeded, so a failure here changes neither the result nor kferr.
int IndexControlBlock::reposition_after_split(const std::uint8_t* key, int result) {
    // Leave the position on the added key, so that stepping from it walks the leaf level.
    if (result != 1) return result;
    std::uint16_t err = env_.kferr;
    if (descend(key)) searchnode(key);
    env_.kferr = err;
    return result;
}

// Overwrites the entry in place; its key stays the same, so no node is split or reordered. remove
// comes through here as well, so a deleted key keeps its entry in the leaf, where add can take it
// back.
int IndexControlBlock::modify(const std::uint8_t* key_in, std::uint16_t value, std::uint8_t tag) {
    env_.kferr = kKfOk;
    std::uint8_t key[kMaxKeySize];
    std::memcpy(key, key_in, key_size_);
    begin_op();
    if (!find(1, key, nullptr, nullptr)) return 0;
    set_entry(entry(cur_entry_), key, value, tag);
    putnode(true);
    return finish_op();
}

}  // namespace pos::kdb
