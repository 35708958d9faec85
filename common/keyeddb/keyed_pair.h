// A data file and its index opened as one data base: before either is used they are brought
// into agreement. A pair that was not closed is repaired (keyed_recovery.h); a pair that was
// closed cleanly is checked (keyed_open_check.h) and repaired the same way when the check finds
// anything; an index file that cannot be opened at all is rebuilt from the data file. Before a
// repair changes a byte, copies of both files are kept beside them (keyed_side_copies.h).
//
// An index with keys longer than a record's 22 characters (crfile makes 32) carries bytes the
// records cannot give back: it is repaired from its own leaves only, and not checked.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/keyed_data_file.h"
#include "common/keyeddb/keyed_recovery.h"

namespace pos::kdb {

struct PairOptions {
    // Off for a tool that works on copies of a site's files anyway.
    bool side_copies = true;
};

struct PairSettlement {
    bool repaired = false;
    std::vector<std::string> findings;  // what the check at open found in a cleanly closed pair
    std::vector<std::string> copies;    // the copies kept before the repair
    DataBaseRepair repair;
};

// Settles the pair of an open data file and an open index; `unclean` when either was left open
// by a program that stopped. Returns the index to use (nullptr when none can be opened).
std::unique_ptr<IndexControlBlock> settle_pair(DataFileControl& data, std::unique_ptr<IndexControlBlock> index,
                                               bool unclean, const PairOptions& options = {},
                                               PairSettlement* settlement = nullptr);

// Opens the index of an open data file and settles the pair; an index file that exists but
// cannot be opened (a damaged header or root, a file cut short) is rebuilt from the data file.
// nullptr (kferr telling why) when there is no index to use.
std::unique_ptr<IndexControlBlock> open_pair_index(DataFileControl& data, const std::filesystem::path& index_path,
                                                   bool data_unclean, const PairOptions& options = {},
                                                   PairSettlement* settlement = nullptr);

}  // namespace pos::kdb
