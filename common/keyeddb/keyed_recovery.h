// The repair of a data base (after an unclean stop, or when its check at open fails): the index
// is rebuilt from the records (each holds its own key in its first key-size bytes) and the
// allocation map from the records the new index points to.
//
// The records are what the site keeps. A record whose first byte is not NUL holds a key, and
// while it is the only record holding that key it is kept, whatever the map or the old index
// say. The old index, as far as it can be read (every leaf on disk), settles only what the
// records cannot tell:
//  - of two records holding one key, the one it names is current; the other is a superseded
//    copy and is released;
//  - a key it marks deleted (tag 0xFF) stays deleted, and records holding it are released;
//  - keys that name another key's record (alternate keys, whose tag is neither 0 nor 0xFF and
//    whose key no record holds) stay while that record is live; every key keeps its tag.
// Everything else where map, index and record disagree is a conflict, logged one line each: a
// record free in the map but holding a key is kept (and marked in use); a key naming a record
// that does not hold it is dropped (the record holding that key, if any, is kept under it); a
// record holding a key the index lacks is kept.
// Records that are allocated or hold something but are not live are released and their first
// byte set to NUL, so that their old contents can never come back.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/keyed_data_file.h"

namespace pos::kdb {

struct DataBaseRepair {
    std::size_t keys = 0;           // keys in the rebuilt index
    std::size_t records_freed = 0;  // allocated records that were not live
    std::size_t conflicts = 0;      // disagreements between map, index and records
    bool ok = false;
};

// At most this many conflicts are logged one by one; a line counts the rest.
inline constexpr std::size_t kConflictLinesLogged = 40;

// Rebuilds the index of `data` in place and returns the index to use from now on (the old one
// when the repair failed; nullptr when neither can be opened). `reason` says why, after the data
// base's name ("was not closed"). The log gets a line per conflict and one for the result.
std::unique_ptr<IndexControlBlock> rebuild_from_data(DataFileControl& data, std::unique_ptr<IndexControlBlock> index,
                                                     DataBaseRepair* report = nullptr,
                                                     std::string_view reason = "was not closed");

// The same for an index file that cannot be opened at all (a damaged header or root, a file cut
// short): a new index with 22-character keys is built from the records alone in its place.
// nullptr when that failed too.
std::unique_ptr<IndexControlBlock> rebuild_index_from_data(DataFileControl& data,
                                                           const std::filesystem::path& index_path,
                                                           DataBaseRepair* report = nullptr);

}  // namespace pos::kdb
