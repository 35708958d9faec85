// One sync of several keyed files: what a request wrote to a data base's data file and index (or
// to several data bases) is made durable. Every file's writes are first started on their way to
// the disk together, then the files are synced one after another: the disk's flushes follow one
// another in any case, and a sync whose writes already went out with the others' finds nothing
// left to write, so its flush costs little.
#pragma once

#include <span>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/keyed_data_file.h"

namespace pos::kdb {

// Makes every change written to these files durable, as their sync() does one after the other; a
// file with nothing unsynced is not synced again. True when every file synced (a closed one
// counts as failed). After a failed sync every file stays unsynced.
bool sync_together(std::span<DataFileControl* const> data, std::span<IndexControlBlock* const> indexes);

}  // namespace pos::kdb
