// One sync of several keyed files: what a request wrote to a data base's data file and index (or
// to several data bases) is made durable with the files' syncs running at the same time, so that
// the disk's flushes overlap instead of following one another.
#pragma once

#include <span>

#include "fileserver/service/keyeddb/btree_index.h"
#include "fileserver/service/keyeddb/keyed_data_file.h"

namespace pos::kdb {

// Makes every change written to these files durable, as their sync() does one after the other; a
// file with nothing unsynced is not synced again. Returns once all are done: true when every
// file synced (a closed one counts as failed). After a failed sync every file stays unsynced.
bool sync_together(std::span<DataFileControl* const> data, std::span<IndexControlBlock* const> indexes);

}  // namespace pos::kdb
