// The check a data base gets at open when both its files were closed cleanly: the index is
// walked whole from its root (keyed_recovery.h repairs what this finds), and every record a key
// of tag 0 names must be a record of the data file, lie inside the file and be in use in the
// allocation map. It reads every node and map page once and no record, so that it stays cheap
// for a full data base.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/keyed_data_file.h"

namespace pos::kdb {

// The findings listed at most; the last line then counts the rest.
inline constexpr std::size_t kCheckFindingsListed = 20;

// One line per disagreement (each beginning with what it is about); empty when the files agree.
std::vector<std::string> check_at_open(DataFileControl& data, IndexControlBlock& index);

}  // namespace pos::kdb
