// The repair of a data base after an unclean stop: the index is rebuilt from the records (each
// holds its own key in its first key-size bytes) and the allocation map from the records the new
// index points to. The old index, as far as it can be read, only settles what the records cannot
// tell: which of two records holding one key is current, which keys were deleted, which keys
// name another key's record (alternate keys, whose tag is neither 0 nor 0xFF), and their tags.
//
// A record counts as live when its map bit is set and its first byte is not NUL, unless
//  - its key was deleted in the old index, or
//  - the old index points its key to another live record that holds the key, or
//  - the old index points another key at it (a record being reused whose new contents never
//    arrived).
// Records that are allocated but not live are released and their first byte set to NUL, so that
// their old contents can never come back.
#pragma once

#include <cstddef>
#include <memory>

#include "fileserver/service/keyeddb/btree_index.h"
#include "fileserver/service/keyeddb/keyed_data_file.h"

namespace pos::kdb {

struct DataBaseRepair {
    std::size_t keys = 0;           // keys in the rebuilt index
    std::size_t records_freed = 0;  // allocated records that were not live
    bool ok = false;
};

// Rebuilds the index of `data` in place and returns the index to use from now on (the old one
// when the repair failed; nullptr when neither can be opened). The log gets one line.
std::unique_ptr<IndexControlBlock> rebuild_from_data(DataFileControl& data, std::unique_ptr<IndexControlBlock> index,
                                                     DataBaseRepair* report = nullptr);

}  // namespace pos::kdb
