/*
 * Rebuilds an index file from a list of entries, which can be gathered from the leaves of a
 * damaged one. The leaves are found by reading the file block by block, without the tree's links.
 * The entries are added one at a time to a new file beside the old, which is renamed over it only
 * once it is complete and closed. Until then the old file keeps its contents, so a failed rebuild
 * loses nothing. A rebuilt index is handed back marked unclean, so that the caller still learns of
 * the repair.
 */
#include "common/keyeddb/btree_salvage.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace pos::kdb {
namespace {

// Map pages enough for the nodes that adding the entries in key order makes (the split rule
// leaves such nodes a little over half full).
std::uint16_t pages_for(std::size_t keys, std::uint16_t max_entries) {
    // For 1000 keys and 7 entries a node: per_node 3, leaves 334, interior nodes 334 / 2 = 167,
    // with the spare 18 a total of 519 nodes. max_entries must be at least 2, or per_node is 0 and
    // the division fails.
    std::size_t per_node = max_entries / 2u;
    std::size_t leaves = keys / per_node + 1;
    // Dividing by per_node - 1 sums all the interior levels at once: 334/3 + 334/9 + ... comes to
    // about 334/2.
    std::size_t nodes = leaves + leaves / std::max<std::size_t>(per_node - 1, 1) + 2 + 16;
    std::size_t pages = (nodes + 2) / (kBitsPerMapPage - 1) + 1;
    return static_cast<std::uint16_t>(std::min<std::size_t>(pages, kMaxMapPages));
}

}  // namespace

// Returns how many entries from the start of the page can be used, 0 if it is not a leaf or its
// count is impossible.
int IndexSalvage::usable_entries(const IndexControlBlock& index, const std::uint8_t* page) {
    // The node's own capacity and its links may be damaged without its entries being so: take
    // whatever fits the page and keeps ascending.
    const int count = page[kNodeCount];
    // The upper bound on count also keeps the loop below from reading beyond the page.
    if (page[kNodeLeafFlag] != kLeafNode || count < 1 || count > max_entries_for(index.key_size_)) return 0;
    // A node written only in part (a failed write) keeps a prefix of its new bytes and the rest
    // of its old ones: the entries are good as long as they keep ascending.
    const std::size_t es = index.entry_size();
    const std::size_t ks = index.key_size_;
    int good = 1;
    // Keys 10, 20, 30, 25, 40 give 3: the step from 30 to 25 ends the run, as an equal key would.
    while (good < count) {
        const std::uint8_t* a = page + kNodeEntries + (good - 1) * es;
        if (std::memcmp(a, a + es, ks) >= 0) break;
        ++good;
    }
    return good;
}

// Gathers the entries of every readable leaf, deleted ones with their tags included. The map puts
// them in key order, since std::string compares bytes as unsigned, just as memcmp does.
std::vector<IndexEntry> IndexSalvage::leaf_entries(IndexControlBlock& index) {
    std::map<std::string, IndexEntry> found;
    const long long size = index.file_->size();
    const std::size_t ks = index.key_size_;
    const std::size_t es = index.entry_size();
    std::uint8_t page[kPageBytes];
    // The 32-bit counter can step past kMaxBlock without wrapping round.
    for (std::uint32_t block = first_block_past_map(index.map_pages_); block <= kMaxBlock; block += 2) {
        if (static_cast<long long>(block_offset(block) + kPageBytes) > size) break;
        // An unreadable page counts as empty and the scan goes on, so one bad block costs only its
        // own entries.
        int usable = index.read_page(static_cast<std::uint16_t>(block), page) ? usable_entries(index, page) : 0;
        for (int i = 1; i <= usable; ++i) {
            const std::uint8_t* e = page + kNodeEntries + (i - 1) * es;
            std::string key(reinterpret_cast<const char*>(e), ks);
            if (key.find_first_not_of('\0') == std::string::npos) continue;  // the sentinel
            // A key can stand in two leaves when a split's new node was written but its old one
            // was not. emplace keeps the copy from the lower block; a second one would make add
            // fail in build_file.
            found.emplace(key, IndexEntry{key, get_u16(e + ks + 1), e[ks]});
        }
    }
    std::vector<IndexEntry> out;
    out.reserve(found.size());
    for (auto& [key, e] : found) out.push_back(std::move(e));
    return out;
}

bool IndexSalvage::build_file(KfEnv& env, const std::filesystem::path& path, std::uint16_t key_size,
                              std::uint16_t max_entries, std::uint16_t map_pages, const std::vector<IndexEntry>& entries) {
    // Creation is exclusive, so a copy left by an earlier attempt would make it fail.
    env.fs->remove(path);
    if (!IndexControlBlock::create_with_pages(env, path, key_size, max_entries, map_pages)) return false;
    auto built = IndexControlBlock::open_file(env, path);
    if (!built) return false;
    for (const auto& e : entries) {
        if (!built->add(reinterpret_cast<const std::uint8_t*>(e.key.data()), e.value, e.tag)) {
            // Saved across abandon, because build_beside decides by kferr whether to try again.
            std::uint16_t err = env.kferr;
            built->abandon();
            env.kferr = err;
            return false;
        }
    }
    // The copy counts as built only when close has synced it and cleared its open flag.
    return built->close() == 1;
}

std::filesystem::path IndexSalvage::build_beside(KfEnv& env, const std::filesystem::path& path, std::uint16_t key_size,
                                                 std::uint16_t max_entries, std::uint16_t min_pages,
                                                 const std::vector<IndexEntry>& entries) {
    std::filesystem::path temp = path;
    temp += ".rebuild";
    // pages_for is an estimate. When the nodes run out, the whole build is repeated with one more
    // map page; any other error ends the attempts.
    for (std::uint16_t p = std::max(min_pages, pages_for(entries.size(), max_entries)); p <= kMaxMapPages; ++p) {
        if (build_file(env, temp, key_size, max_entries, p, entries)) return temp;
        if (env.kferr != kKfNoFreeNode) break;
    }
    env.fs->remove(temp);
    return {};
}

std::unique_ptr<IndexControlBlock> IndexSalvage::open_rebuilt(KfEnv& env, const std::filesystem::path& path) {
    auto fresh = IndexControlBlock::open_file(env, path);
    if (!fresh) return nullptr;
    // The new file was closed properly, so the mark and kferr are set by hand; through them the
    // caller knows it may rebuild again from a data file.
    fresh->unclean_ = true;
    env.kferr = kKfWasOpen;
    return fresh;
}

std::unique_ptr<IndexControlBlock> IndexSalvage::replace(std::unique_ptr<IndexControlBlock> index,
                                                         const std::vector<IndexEntry>& entries) {
    // Read before the call, as index may already be moved from when the other arguments are
    // evaluated.
    const std::uint16_t key_size = index->key_size_, max_entries = index->max_entries_;
    return replace(std::move(index), entries, key_size, max_entries);
}

std::unique_ptr<IndexControlBlock> IndexSalvage::replace(std::unique_ptr<IndexControlBlock> index,
                                                         const std::vector<IndexEntry>& entries, std::uint16_t key_size,
                                                         std::uint16_t max_entries) {
    KfEnv& env = index->env_;
    const std::filesystem::path path = index->path_;
    // A different key size changes how many entries fit a node, so the old page count is no guide
    // and the estimate alone decides.
    const std::uint16_t min_pages = key_size == index->key_size_ ? index->map_pages_ : std::uint16_t{1};
    const std::filesystem::path temp = build_beside(env, path, key_size, max_entries, min_pages, entries);
    if (temp.empty()) {
        env.note("index " + path.filename().string() + " could not be rebuilt; it stays marked open");
        index->damaged_ = true;
        return index;
    }
    // Closes the old file before the rename without clearing its open flag, so if the rename fails
    // the next open still sees that it needs repair.
    index->abandon();
    if (!env.fs->rename(temp, path)) {
        env.fs->remove(temp);
        env.note("index " + path.filename().string() + " could not be replaced by its rebuilt copy");
        auto old = IndexControlBlock::open_file(env, path);
        if (old) old->damaged_ = true;
        return old;
    }
    return open_rebuilt(env, path);
}

// Here there is no open index to fall back on, so a failure returns null and leaves whatever is at
// path as it was.
std::unique_ptr<IndexControlBlock> IndexSalvage::build_in_place(KfEnv& env, const std::filesystem::path& path,
                                                                std::uint16_t key_size, std::uint16_t max_entries,
                                                                const std::vector<IndexEntry>& entries) {
    const std::filesystem::path temp = build_beside(env, path, key_size, max_entries, 1, entries);
    if (temp.empty()) return nullptr;
    if (!env.fs->rename(temp, path)) {
        env.fs->remove(temp);
        return nullptr;
    }
    return open_rebuilt(env, path);
}

std::unique_ptr<IndexControlBlock> IndexSalvage::rebuild_from_leaves(std::unique_ptr<IndexControlBlock> index) {
    auto entries = leaf_entries(*index);
    // Copied now, because index is given away to replace before the note is written.
    std::string name = index->path_.filename().string();
    auto fresh = replace(std::move(index), entries);
    // replace hands back the old index marked damaged when it fails, and has then written its own
    // note.
    if (fresh && !fresh->damaged_) {
        fresh->env_.note("index " + name + " was not closed: rebuilt from its leaves (" +
                         std::to_string(entries.size()) + " keys)");
    }
    return fresh;
}

}  // namespace pos::kdb
