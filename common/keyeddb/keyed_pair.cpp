/*
 * Decides whether an index can be used with its data file as it is or must first be rebuilt from
 * it. open_pair_index opens the index and hands it to settle_pair, which checks a cleanly closed
 * pair and goes straight to the repair of an unclean one. The outcome goes into the caller's
 * PairSettlement, or into a local one when none is given.
 */
#include "common/keyeddb/keyed_pair.h"

#include "common/keyeddb/btree_salvage.h"
#include "common/keyeddb/keyed_open_check.h"
#include "common/keyeddb/keyed_side_copies.h"

namespace pos::kdb {
namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// A failed copy does not stop the repair; it is only logged, with the names of any copies that
// were made. kferr is put back at the end so that copying cannot change the error the caller sees.
void keep_copies(DataFileControl& data, const std::filesystem::path& index_path, const PairOptions& options,
                 PairSettlement& s) {
    if (!options.side_copies) return;
    KfEnv& env = data.env();
    const std::uint16_t err = env.kferr;
    const std::string prefix = "data base " + data.path().filename().string() + ": ";
    if (keep_side_copies(env, {data.path(), index_path}, &s.copies)) {
        env.note(prefix + "copies kept before the repair: " + joined(s.copies));
    } else {
        env.note(prefix + "copies of the files could not all be kept before the repair" +
                 (s.copies.empty() ? std::string() : " (kept: " + joined(s.copies) + ")"));
    }
    env.kferr = err;
}

}  // namespace

std::unique_ptr<IndexControlBlock> settle_pair(DataFileControl& data, std::unique_ptr<IndexControlBlock> index,
                                               bool unclean, const PairOptions& options, PairSettlement* settlement) {
    PairSettlement local;
    PairSettlement& s = settlement ? *settlement : local;
    if (index->key_size() > kRecordKeyBytes) return index;
    KfEnv& env = data.env();
    const std::string prefix = "data base " + data.path().filename().string() + ": ";
    std::string reason = "was not closed";
    if (!unclean) {
        s.findings = check_at_open(data, *index);
        if (s.findings.empty()) return index;
        for (const auto& f : s.findings) env.note(prefix + "check at open: " + f);
        reason = "failed its check at open";
    }
    // The path is taken while index still owns the block; the rebuild then takes that over and
    // reports through s.repair.
    keep_copies(data, index->path(), options, s);
    index = rebuild_from_data(data, std::move(index), &s.repair, reason);
    s.repaired = s.repair.ok;
    return index;
}

std::unique_ptr<IndexControlBlock> open_pair_index(DataFileControl& data, const std::filesystem::path& index_path,
                                                   bool data_unclean, const PairOptions& options,
                                                   PairSettlement* settlement) {
    PairSettlement local;
    PairSettlement& s = settlement ? *settlement : local;
    KfEnv& env = data.env();
    auto index = IndexControlBlock::open_as_found(env, index_path);
    if (!index) {
        // Only a file whose contents are unusable is rebuilt: one that is missing or cannot be
        // opened by the system is left alone.
        if (env.kferr != kKfBadHeader || !env.fs->exists(index_path)) return nullptr;
        env.note("data base " + data.path().filename().string() + ": index " + index_path.filename().string() +
                 " cannot be opened (error " + std::to_string(env.kferr) + ")");
        keep_copies(data, index_path, options, s);
        index = rebuild_index_from_data(data, index_path, &s.repair);
        s.repaired = s.repair.ok;
        // The rebuild may have left another code in kferr; the caller gets the reason the index
        // could not be opened.
        if (!index) env.kferr = kKfBadHeader;
        return index;
    }
    if (index->key_size() > kRecordKeyBytes) {
        return index->was_unclean() ? IndexSalvage::rebuild_from_leaves(std::move(index)) : std::move(index);
    }
    // Must be read before index is moved into settle_pair. One unclean file is enough: a clean
    // data file with an unclean index gives true, which skips the check and repairs the pair.
    const bool unclean = data_unclean || index->was_unclean();
    return settle_pair(data, std::move(index), unclean, options, &s);
}

}  // namespace pos::kdb
