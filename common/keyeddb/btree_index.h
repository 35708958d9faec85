// The B-tree index file: fixed-length keys of up to 32 bytes mapped to a 16-bit value and a tag
// byte, nodes of one level chained both ways so that a caller can position on a key and walk in
// key order. The file is shared with tools outside the suite, so its bytes follow the layout of
// kf_layout.h exactly.
//
// An environment that asks for room ahead (KfEnv::index_room_bytes) gets zeroed blocks after a
// node written past the end of the file, inside the node map's range: blocks that hold nothing
// and are free in the map, as blocks past the end are, so every reader finds the same tree.
//
// Crash safety: an operation keeps the nodes it changes in memory and writes them when it ends,
// the map page first, then new nodes, then the changed old nodes from the leaf upwards, the
// header last; so a process killed between two writes leaves every key in some leaf, and the
// next open (which finds the open flag still set) rebuilds the tree from the leaves. A failed
// write keeps the open flag set at close, for the same repair.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/keyeddb/kf_block_cache.h"
#include "common/keyeddb/kf_env.h"
#include "common/keyeddb/kf_layout.h"
#include "platform/file.h"

namespace pos::kdb {

class IndexControlBlock {
public:
    ~IndexControlBlock();
    IndexControlBlock(const IndexControlBlock&) = delete;
    IndexControlBlock& operator=(const IndexControlBlock&) = delete;

    // Creates a new index (create-exclusive): header, map pages, and a root leaf holding the
    // all-zero sentinel. p = expected_keys / 2048 + 1. 1, or 0 with kferr 9.
    static int create(KfEnv& env, const std::filesystem::path& path, std::uint16_t key_size,
                      std::uint16_t max_entries, std::uint16_t expected_keys);
    // As create, with the map page count given (1..32).
    static int create_with_pages(KfEnv& env, const std::filesystem::path& path, std::uint16_t key_size,
                                 std::uint16_t max_entries, std::uint16_t map_pages);
    // Opens an existing index read-write and sets its open flag. When the flag was already set
    // (kferr 10) the tree is rebuilt from its leaves before the index is handed back; the caller
    // may rebuild it again from a data file (was_unclean()).
    static std::unique_ptr<IndexControlBlock> open(KfEnv& env, const std::filesystem::path& path);
    // As open, without the repair of an index that was not closed (was_unclean() tells): for the
    // index of a data base, which is repaired together with its data file.
    static std::unique_ptr<IndexControlBlock> open_as_found(KfEnv& env, const std::filesystem::path& path);

    // Writes back, syncs, clears the open flag (unless a write failed) and closes. 1 or 0; on 0
    // the index stays open and close may be tried again.
    int close();
    // Closes the file without writing anything (the open flag stays as it is).
    void abandon();

    int find(int mode, std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag);
    int first(std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag);
    int last(std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag);
    int add(const std::uint8_t* key, std::uint16_t value, std::uint8_t tag);
    int modify(const std::uint8_t* key, std::uint16_t value, std::uint8_t tag);
    int remove(const std::uint8_t* key) { return modify(key, 0, kDeletedTag); }
    // Makes everything written so far durable. True when nothing needed it.
    bool sync();
    // For a sync of several files together (sync_together): the file while something written to it
    // is not yet durable (none when all is, or the file is closed); synced() records that it now is.
    platform::RandomFile* unsynced_file() { return unsynced_ ? file_.get() : nullptr; }
    void synced() { unsynced_ = false; }
    bool is_open() const { return file_ != nullptr; }

    // Every leaf entry in key order, deleted ones and the sentinel included. The callback
    // returns false to stop. False when a node could not be read (kferr 3). Moves the position.
    bool walk_entries(const std::function<bool(const std::uint8_t* key, std::uint8_t tag, std::uint16_t value)>& fn);

    // Checks the whole tree from the root: every node readable and shaped as a node, entries
    // ascending and inside the key range their parent gives them (so that every key is found by
    // a search), leaves all at one depth and chained both ways in key order. Hands every leaf
    // entry to `entry` in key order. False with the first fault in `why`. The position is left
    // on the root.
    bool check_tree(const std::function<void(const std::uint8_t* key, std::uint8_t tag, std::uint16_t value)>& entry,
                    std::string* why);

    // The entry of exactly this key, deleted or not, without moving the position or changing
    // kferr: 1 found, 0 absent, -1 when a node could not be read.
    int lookup(const std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag);

    std::uint16_t key_size() const { return key_size_; }
    std::uint16_t max_entries() const { return max_entries_; }
    std::uint16_t map_pages() const { return map_pages_; }
    std::uint16_t root() const { return root_; }
    const std::filesystem::path& path() const { return path_; }
    bool was_unclean() const { return unclean_; }
    bool damaged() const { return damaged_; }
    KfEnv& env() { return env_; }

private:
    static constexpr int kCacheSize = 12;
    static constexpr int kMaxLevel = 8;  // levels 0..8
    static constexpr int kMaxPending = 40;
    static constexpr int kMaxFresh = 12;

    struct CacheEntry {
        std::uint16_t block = 0;  // 0 = empty
        std::uint64_t used = 0;   // the smallest is the oldest
        std::uint8_t image[kPageBytes];
    };
    struct Pending {
        std::uint16_t block;
        bool fresh;
        std::uint8_t image[kPageBytes];
    };

    IndexControlBlock(KfEnv& env, std::filesystem::path path, std::unique_ptr<platform::RandomFile> file);
    static std::unique_ptr<IndexControlBlock> open_file(KfEnv& env, const std::filesystem::path& path);
    friend class IndexSalvage;

    // Entries of the current node, 1-based.
    std::size_t entry_size() const { return key_size_ + 3u; }
    std::uint8_t* entry(std::uint8_t* node, int i) const { return node + kNodeEntries + (i - 1) * entry_size(); }
    std::uint8_t* entry(int i) { return entry(node_, i); }
    std::uint8_t entry_tag(int i) { return entry(i)[key_size_]; }
    std::uint16_t entry_value(int i) { return get_u16(entry(i) + key_size_ + 1); }
    void set_entry(std::uint8_t* e, const std::uint8_t* key, std::uint16_t value, std::uint8_t tag);

    // Search side (btree_search.cpp).
    int searchnode(const std::uint8_t* key);
    bool descend(const std::uint8_t* key);
    int step(int direction, std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag);
    void reset_position();
    void copy_out(std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag);

    // Insert side (btree_insert.cpp).
    void insert(const std::uint8_t* key, std::uint16_t value, std::uint8_t tag);
    bool split(const std::uint8_t* key, std::uint16_t value, std::uint8_t tag, std::uint8_t* new_first,
               std::uint16_t* new_block);
    bool grow_root(const std::uint8_t* old_first, std::uint16_t old_block, const std::uint8_t* new_first,
                   std::uint16_t new_block);
    int reposition_after_split(const std::uint8_t* key, int result);

    // The tree check (btree_check.cpp).
    struct TreeCheck;
    bool check_node(TreeCheck& c, std::uint16_t block, int depth, const std::uint8_t* lo, const std::uint8_t* hi);

    // Nodes, cache, map and write-back (btree_index.cpp).
    bool getnode(std::uint16_t block);
    void putnode(bool dirty);
    std::uint16_t getfreenode();
    bool read_page(std::uint16_t block, std::uint8_t* page);
    bool write_page(std::uint16_t block, const std::uint8_t* page);
    void take_room_after(std::uint16_t block, long long size_before);
    bool valid_node_block(std::uint16_t block) const;
    void begin_op();
    int finish_op();
    int fail_op();
    void forget_op();
    bool write_header();

    KfEnv& env_;
    std::filesystem::path path_;
    std::unique_ptr<platform::RandomFile> file_;
    BlockCache pages_;
    std::uint8_t header_[kPageBytes] = {};
    std::uint16_t root_ = 0, key_size_ = 0, max_entries_ = 0, map_pages_ = 0;
    long long known_size_ = 0;  // the file is at least this long
    std::uint16_t map_block_ = kFirstMapBlock;
    std::uint8_t map_page_[kPageBytes] = {};
    bool map_dirty_ = false;
    std::uint16_t level_ = 0;
    std::uint16_t path_blocks_[kMaxLevel + 1] = {};
    std::uint16_t cur_block_ = 0;
    int cur_entry_ = 0;
    CacheEntry cache_[kCacheSize];
    std::uint64_t clock_ = 0;
    std::uint8_t node_[kPageBytes] = {};

    Pending pending_[kMaxPending];
    int pending_count_ = 0;
    std::uint16_t fresh_[kMaxFresh] = {};
    int fresh_count_ = 0;
    std::uint16_t root_at_start_ = 0;
    bool header_dirty_ = false;
    bool unsynced_ = false;
    bool unclean_ = false;
    bool damaged_ = false;
};

// The routines under their given names. The ones without an environment use the keyed-file
// interface's default one (keyed_files.h).
int crfile(KfEnv& env, const std::filesystem::path& path, std::uint16_t key_size, std::uint16_t expected_keys);
int crfile(const std::filesystem::path& path, std::uint16_t key_size, std::uint16_t expected_keys);
IndexControlBlock* opfile(KfEnv& env, const std::filesystem::path& path);
IndexControlBlock* opfile(const std::filesystem::path& path);
int clfile(IndexControlBlock* index);
int findkey(IndexControlBlock* index, int mode, std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag);
int firstkey(IndexControlBlock* index, std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag);
int lastkey(IndexControlBlock* index, std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag);
int addkey(IndexControlBlock* index, const std::uint8_t* key, std::uint16_t value, std::uint8_t tag);
int modkey(IndexControlBlock* index, const std::uint8_t* key, std::uint16_t value, std::uint8_t tag);
int delkey(IndexControlBlock* index, const std::uint8_t* key);

// The largest entry count a node of this key size can hold (6 + n x (key size + 3) <= 256).
inline std::uint16_t max_entries_for(std::uint16_t key_size) {
    return static_cast<std::uint16_t>((kPageBytes - kNodeEntries) / (key_size + 3u));
}

}  // namespace pos::kdb
