// The check of a whole tree that the open of a data base runs: every node is visited once from
// the root, so that a damaged node, a key outside its parent's range (which a search would never
// find) or a broken leaf chain is seen before the index is used.
#include <cstring>
#include <string>
#include <vector>

#include "common/keyeddb/btree_index.h"

namespace pos::kdb {

struct IndexControlBlock::TreeCheck {
    const std::function<void(const std::uint8_t* key, std::uint8_t tag, std::uint16_t value)>& entry;
    std::string* why;
    int leaf_depth = -1;
    std::uint16_t last_leaf = 0;       // the leaf visited before, 0 before the first
    std::uint16_t last_leaf_next = 0;  // its next link
    long nodes_left = (kMaxBlock + 1) / 2;  // a file holds no more nodes: more visits mean a loop

    bool fail(std::uint16_t block, const std::string& what) {
        *why = "node at block " + std::to_string(block) + " " + what;
        return false;
    }
};

bool IndexControlBlock::check_tree(
    const std::function<void(const std::uint8_t* key, std::uint8_t tag, std::uint16_t value)>& entry, std::string* why) {
    // Every node is read: take the file in large reads rather than a read per node.
    const long long size = file_->size();
    std::vector<std::uint8_t> span(std::size_t{256} * kPageBytes);
    for (std::uint32_t block = first_block_past_map(map_pages_); size > 0 && block <= kMaxBlock;) {
        const long long at = static_cast<long long>(block_offset(block));
        if (at >= size) break;
        long got = file_->read_at(static_cast<std::uint64_t>(at), span.data(), span.size());
        if (got < static_cast<long>(kPageBytes)) break;
        for (long off = 0; off + static_cast<long>(kPageBytes) <= got; off += kPageBytes, block += 2) {
            pages_.put(block, span.data() + off);
        }
    }
    TreeCheck c{entry, why};
    bool ok = check_node(c, root_, 0, nullptr, nullptr);
    if (ok && c.last_leaf_next != 0) ok = c.fail(c.last_leaf, "is the last leaf but links to block " + std::to_string(c.last_leaf_next));
    reset_position();
    return ok;
}

bool IndexControlBlock::check_node(TreeCheck& c, std::uint16_t block, int depth, const std::uint8_t* lo,
                                   const std::uint8_t* hi) {
    if (depth > kMaxLevel) return c.fail(block, "lies deeper than " + std::to_string(kMaxLevel + 1) + " levels");
    if (--c.nodes_left < 0) return c.fail(block, "is reached again: the tree has a loop");
    std::uint8_t page[kPageBytes];
    if (!valid_node_block(block) || !read_page(block, page)) return c.fail(block, "cannot be read");
    const int count = page[kNodeCount];
    const bool leaf = page[kNodeLeafFlag] == kLeafNode;
    if ((!leaf && page[kNodeLeafFlag] != kInteriorNode) || count < 1 || count > max_entries_) {
        return c.fail(block, "is not shaped as a node");
    }
    for (int i = 1; i <= count; ++i) {
        const std::uint8_t* key = entry(page, i);
        if (i > 1 && std::memcmp(entry(page, i - 1), key, key_size_) >= 0) return c.fail(block, "has keys out of order");
        if ((lo && std::memcmp(key, lo, key_size_) < 0) || (hi && std::memcmp(key, hi, key_size_) >= 0)) {
            return c.fail(block, "holds a key outside its parent's range");
        }
    }
    if (leaf) {
        if (c.leaf_depth >= 0 && depth != c.leaf_depth) return c.fail(block, "is a leaf on another level than the first leaf");
        c.leaf_depth = depth;
        if (c.last_leaf_next != (c.last_leaf ? block : 0) || get_u16(page + kNodePrev) != c.last_leaf) {
            return c.fail(block, "is not chained to the leaf before it");
        }
        c.last_leaf = block;
        c.last_leaf_next = get_u16(page + kNodeNext);
        for (int i = 1; i <= count; ++i) {
            const std::uint8_t* e = entry(page, i);
            c.entry(e, e[key_size_], get_u16(e + key_size_ + 1));
        }
        return true;
    }
    // A search goes to the last entry not above the key (the first when the key is below all).
    for (int i = 1; i <= count; ++i) {
        const std::uint8_t* e = entry(page, i);
        const std::uint8_t* child_lo = i == 1 ? lo : e;
        const std::uint8_t* child_hi = i == count ? hi : entry(page, i + 1);
        if (!check_node(c, get_u16(e + key_size_ + 1), depth + 1, child_lo, child_hi)) return false;
    }
    return true;
}

}  // namespace pos::kdb
