// Repair of an index after an unclean stop: a new file is built under a temporary name from a
// list of entries and renamed over the old one, so that a stop during the repair leaves the old
// file (still marked open) to be repaired again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/keyeddb/btree_index.h"

namespace pos::kdb {

struct IndexEntry {
    std::string key;  // key-size bytes
    std::uint16_t value = 0;
    std::uint8_t tag = 0;
};

class IndexSalvage {
public:
    // Every entry of every leaf on disk (whatever the interior nodes say), the sentinel left
    // out, sorted by key; of two copies of one key (a split cut short) the first found is kept.
    static std::vector<IndexEntry> leaf_entries(IndexControlBlock& index);

    // Builds the entries (sorted, unique) into a new file in place of the index's own and returns
    // it open. On failure the old index comes back, marked so that its open flag stays set.
    static std::unique_ptr<IndexControlBlock> replace(std::unique_ptr<IndexControlBlock> index,
                                                      const std::vector<IndexEntry>& entries);
    // As replace, with a key size and node capacity of the caller's (the old header's may be
    // damaged).
    static std::unique_ptr<IndexControlBlock> replace(std::unique_ptr<IndexControlBlock> index,
                                                      const std::vector<IndexEntry>& entries, std::uint16_t key_size,
                                                      std::uint16_t max_entries);
    // A new index built from the entries in place of a file that cannot be opened at all;
    // nullptr when it could not be built.
    static std::unique_ptr<IndexControlBlock> build_in_place(KfEnv& env, const std::filesystem::path& path,
                                                             std::uint16_t key_size, std::uint16_t max_entries,
                                                             const std::vector<IndexEntry>& entries);

    // opfile's repair: replace(leaf_entries()), with a line in the log.
    static std::unique_ptr<IndexControlBlock> rebuild_from_leaves(std::unique_ptr<IndexControlBlock> index);

private:
    // Entries 1..n of a page that can be trusted as a leaf's (0: not a leaf).
    static int usable_entries(const IndexControlBlock& index, const std::uint8_t* page);
    static bool build_file(KfEnv& env, const std::filesystem::path& path, std::uint16_t key_size,
                           std::uint16_t max_entries, std::uint16_t map_pages, const std::vector<IndexEntry>& entries);
    // Builds the entries under a temporary name beside `path`; the name, or empty on failure.
    static std::filesystem::path build_beside(KfEnv& env, const std::filesystem::path& path, std::uint16_t key_size,
                                              std::uint16_t max_entries, std::uint16_t min_pages,
                                              const std::vector<IndexEntry>& entries);
    static std::unique_ptr<IndexControlBlock> open_rebuilt(KfEnv& env, const std::filesystem::path& path);
};

}  // namespace pos::kdb
