/*
 * Rebuilds an index and an allocation map from the records of a data file, with the old index
 * serving only as hints. repair() drives it: it gathers the hints, the old map and the records
 * that hold something, settles the key size, and lets decide() choose at most one record per key.
 * Only then does it write, in a fixed order: the new index, the map, then the first bytes of
 * released records. Conflicts gather in a RepairLog and are written out once all of that has
 * succeeded.
 */
#include "common/keyeddb/keyed_recovery.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/keyeddb/btree_salvage.h"
#include "common/keyeddb/kf_key_text.h"

namespace pos::kdb {
namespace {

// A record that holds something: its key, its number, and whether the map had it in use.
struct Candidate {
    std::string key;
    std::uint16_t n;
    bool mapped;
};

struct Hints {
    std::vector<IndexEntry> entries;
    std::unordered_map<std::string, std::size_t> by_key;

    const IndexEntry* find(const std::string& key) const {
        auto it = by_key.find(key);
        return it == by_key.end() ? nullptr : &entries[it->second];
    }
};

Hints read_hints(IndexControlBlock* index) {
    Hints h;
    if (!index) return h;
    h.entries = IndexSalvage::leaf_entries(*index);
    // When the old index lists a key twice, emplace keeps the first, so find() answers with that
    // one.
    for (std::size_t i = 0; i < h.entries.size(); ++i) h.by_key.emplace(h.entries[i].key, i);
    return h;
}

// The lines a repair writes, each beginning with the data base's name.
class RepairLog {
public:
    RepairLog(KfEnv& env, std::string data_name) : env_(env), prefix_("data base " + std::move(data_name)) {}

    // Held back until write_conflicts(), so a repair that gives up logs its single failure line
    // and none of these.
    void conflict(const std::string& what) { conflicts_.push_back(prefix_ + ": " + what); }
    std::size_t conflicts() const { return conflicts_.size(); }
    void write_conflicts() const {
        for (std::size_t i = 0; i < conflicts_.size() && i < kConflictLinesLogged; ++i) env_.note(conflicts_[i]);
        if (conflicts_.size() > kConflictLinesLogged) {
            env_.note(prefix_ + ": " + std::to_string(conflicts_.size() - kConflictLinesLogged) + " more conflicts not listed");
        }
    }
    void line(const std::string& rest) const { env_.note(prefix_ + rest); }

private:
    KfEnv& env_;
    std::string prefix_;
    std::vector<std::string> conflicts_;
};

std::string record_text(std::uint16_t n) { return "record " + std::to_string(n); }

bool record_holds(DataFileControl& data, std::uint16_t n, const std::string& key) {
    std::uint8_t rec[kRecordBytes];
    // The number is checked before the read because it comes from an index that may be damaged.
    return data.record_number_ok(n) && data.read(n, rec) && std::memcmp(rec, key.data(), key.size()) == 0;
}

// A key size below a record's 22 characters is trusted only while the index's keys are found in
// the records they name (read with a damaged size, its entries are slices of other entries), or,
// with no key to judge by, while it merges no two records whose keys differ.
std::uint16_t record_key_size(DataFileControl& data, std::uint16_t index_key_size, const Hints& hints,
                              const std::vector<Candidate>& cands) {
    if (index_key_size >= kRecordKeyBytes) return kRecordKeyBytes;
    std::size_t named = 0, held = 0;
    for (const IndexEntry& e : hints.entries) {
        if (e.tag == kDeletedTag) continue;
        ++named;
        held += record_holds(data, e.value, e.key) ? 1 : 0;
    }
    // Half is enough. Alternate keys count as named though their records begin with another key,
    // so 10 record keys and 10 alternates give held 10 of named 20 and the size stands; 2 held of
    // 5 does not.
    if (named > 0) return 2 * held >= named ? index_key_size : kRecordKeyBytes;
    std::unordered_map<std::string, const std::string*> by_prefix;
    for (const Candidate& c : cands) {
        auto [it, first] = by_prefix.emplace(c.key.substr(0, index_key_size), &c.key);
        // At size 3, keys beginning ABC1 and ABC2 share a prefix but differ in full, so the size
        // is refused. Records with equal full keys do not count against it.
        if (!first && *it->second != c.key) return kRecordKeyBytes;
    }
    return index_key_size;
}

// Every record holding something (first byte not NUL) inside the map's range.
bool read_candidates(DataFileControl& data, const std::vector<std::uint8_t>& map, std::size_t key_size,
                     std::vector<Candidate>* candidates) {
    constexpr std::size_t kSpanRecords = 256;
    std::vector<std::uint8_t> span(kSpanRecords * kRecordBytes);
    const long long size = data.size();
    // n is 32 bits wide so that stepping past 65535 gives 65537 and ends the loop; in 16 bits it
    // would wrap to 1. The inner loop does the stepping.
    for (std::uint32_t n = data.first_record(); n <= kMaxBlock && data.in_map_range(n);) {
        long long offset = static_cast<long long>(block_offset(n));
        if (offset + static_cast<long long>(kRecordBytes) > size) break;
        std::size_t want = std::min<long long>(span.size(), size - offset);
        long got = data.read_span(static_cast<std::uint16_t>(n), span.data(), want);
        // Less than one whole record ends the scan: a negative count is a failed read, while a
        // short one is taken as the end of the file.
        if (got < static_cast<long>(kRecordBytes)) return got >= 0;
        for (std::size_t at = 0; at + kRecordBytes <= static_cast<std::size_t>(got) && n <= kMaxBlock;
             at += kRecordBytes, n += 2) {
            const std::uint8_t* rec = span.data() + at;
            if (rec[0] == 0 || !data.in_map_range(n)) continue;
            const std::uint8_t* page = map.data() + ((n - 1) / 4096) * kPageBytes;
            candidates->push_back({std::string(reinterpret_cast<const char*>(rec), key_size),
                                   static_cast<std::uint16_t>(n), map_test(page, map_bit_of(n))});
        }
    }
    return true;
}

struct Decision {
    std::vector<IndexEntry> entries;
    std::unordered_set<std::uint16_t> live;
};

// Picks the record of one key among the records holding it (sorted by number).
std::uint16_t pick_record(const Candidate* first, const Candidate* end, const IndexEntry* hint, bool index_read,
                          RepairLog& log) {
    const std::string shown = shown_key(first->key);
    if (hint && hint->tag == kDeletedTag) {
        for (const Candidate* c = first; c != end; ++c) log.conflict(record_text(c->n) + " holds deleted key " + shown + ": released");
        // 0 is no record number; decide() takes it to mean no entry and no live record for this
        // key.
        return 0;
    }
    const Candidate* chosen = nullptr;
    // The index outranks the map: a record it names is chosen even when the map has it free, which
    // is then logged below.
    for (const Candidate* c = first; c != end && hint; ++c) {
        if (c->n == hint->value) chosen = c;
    }
    if (!chosen) {
        // The map's word next, then the latest record.
        chosen = first;
        // The candidates come in ascending number, so >= lets a mapped record beat a free one and
        // the higher number win a tie: of 9 in use, 11 free and 13 in use, 13 is chosen; were 13
        // free, it would be 9.
        for (const Candidate* c = first; c != end; ++c) {
            if (c->mapped >= chosen->mapped) chosen = c;
        }
        if (hint) {
            log.conflict("key " + shown + " names " + record_text(hint->value) + ", which does not hold it: " +
                         record_text(chosen->n) + " kept");
        } else if (index_read) {
            log.conflict(record_text(chosen->n) + " holds key " + shown + ", which the index did not have: kept");
        }
    }
    if (!chosen->mapped) log.conflict(record_text(chosen->n) + " holds key " + shown + " and was free in the allocation map: kept");
    for (const Candidate* c = first; c != end; ++c) {
        if (c != chosen) {
            log.conflict(record_text(c->n) + " holds key " + shown + ", which " + record_text(chosen->n) +
                         " holds too: released as the older copy");
        }
    }
    return chosen->n;
}

Decision decide(std::vector<Candidate>& cands, const Hints& hints, bool index_read, RepairLog& log) {
    // Brings the records of a key together in ascending number, which both the grouping below and
    // the tie rule of pick_record() rely on.
    std::sort(cands.begin(), cands.end(),
              [](const Candidate& a, const Candidate& b) { return a.key != b.key ? a.key < b.key : a.n < b.n; });
    Decision d;
    std::unordered_map<std::uint16_t, const std::string*> holder;
    std::unordered_set<std::string> record_keys;
    for (std::size_t i = 0; i < cands.size();) {
        std::size_t j = i;
        while (j < cands.size() && cands[j].key == cands[i].key) ++j;
        const std::string& key = cands[i].key;
        record_keys.insert(key);
        for (std::size_t c = i; c < j; ++c) holder[cands[c].n] = &cands[c].key;
        const IndexEntry* h = hints.find(key);
        std::uint16_t chosen = pick_record(&cands[i], &cands[0] + j, h, index_read, log);
        if (chosen != 0) {
            d.entries.push_back({key, chosen, h ? h->tag : std::uint8_t{0}});
            d.live.insert(chosen);
        }
        i = j;
    }
    // The old index's keys that no record holds: alternate keys of live records stay; the rest
    // name a record that holds another key or nothing (an add cut short, a delete cut short
    // before its mark, a damaged key).
    for (const auto& e : hints.entries) {
        if (e.tag == kDeletedTag || record_keys.count(e.key)) continue;
        bool alternate = e.tag != 0;
        // Needs the finished set of live records, so this loop has to follow the one that chooses
        // them.
        if (alternate && d.live.count(e.value)) {
            d.entries.push_back(e);
            continue;
        }
        auto h = holder.find(e.value);
        std::string what = h != holder.end() ? "holds key " + shown_key(*h->second) : "holds no key";
        if (alternate && h != holder.end()) what = "is not in use";
        log.conflict("key " + shown_key(e.key) + " names " + record_text(e.value) + ", which " + what + ": key dropped");
    }
    std::sort(d.entries.begin(), d.entries.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
    return d;
}

bool write_map_and_release(DataFileControl& data, const std::vector<std::uint8_t>& old_map, const Decision& d,
                           const std::vector<Candidate>& cands, std::size_t* freed) {
    const std::uint16_t p = data.map_pages();
    std::vector<std::uint8_t> map(static_cast<std::size_t>(p) * kPageBytes, 0);
    // The header and the p map pages occupy bits 0 to p of the first page. With p = 2 these are
    // blocks 1, 3 and 5, and records begin at block 7.
    for (unsigned bit = 0; bit < p + 1u; ++bit) map_set(map.data(), bit);
    for (std::uint16_t n : d.live) map_set(map.data() + ((n - 1) / 4096) * kPageBytes, map_bit_of(n));
    *freed = 0;
    // Counts bits set in the old map and clear in the new: 0xF0 against 0xE0 adds 1. A released
    // record that was already free in the old map is not counted.
    for (std::size_t i = 0; i < map.size(); ++i) {
        *freed += static_cast<std::size_t>(__builtin_popcount(old_map[i] & ~map[i] & 0xFF));
    }
    if (!data.write_map(map.data())) return false;
    std::uint8_t rec[kRecordBytes];
    for (const Candidate& c : cands) {
        if (d.live.count(c.n)) continue;
        if (!data.read(c.n, rec)) return false;
        // A NUL first byte makes read_candidates() pass over the record. Left as it was, the next
        // repair would take it for a holder of its key, as the new index has no deleted mark to
        // speak against it.
        rec[0] = 0;
        if (!data.write(c.n, rec)) return false;
    }
    return data.sync();
}

std::string summary(const std::string& reason, const std::string& index_name, const DataBaseRepair& r) {
    return " " + reason + ": index " + index_name + " rebuilt from the data file (" + std::to_string(r.keys) +
           " keys), allocation map rebuilt (" + std::to_string(r.records_freed) + " records released, " +
           std::to_string(r.conflicts) + " conflicts)";
}

// The repair shared by both entry points. `index` may be null (no index could be opened).
std::unique_ptr<IndexControlBlock> repair(DataFileControl& data, std::unique_ptr<IndexControlBlock> index,
                                          const std::filesystem::path& index_path, const std::string& reason,
                                          DataBaseRepair* report) {
    KfEnv& env = data.env();
    DataBaseRepair result;
    const std::string index_name = index_path.filename().string();
    RepairLog log(env, data.path().filename().string());
    auto give_up = [&](std::unique_ptr<IndexControlBlock> idx) {
        log.line(": index " + index_name + " could not be rebuilt from the data file");
        if (report) *report = result;
        return idx;
    };

    Hints hints = read_hints(index.get());
    std::vector<std::uint8_t> map(static_cast<std::size_t>(data.map_pages()) * kPageBytes);
    std::vector<Candidate> cands;
    if (!data.read_map(map.data()) || !read_candidates(data, map, kRecordKeyBytes, &cands)) {
        return give_up(std::move(index));
    }
    const std::uint16_t old_key_size = index ? index->key_size() : kRecordKeyBytes;
    const std::uint16_t key_size = record_key_size(data, old_key_size, hints, cands);
    if (key_size != old_key_size) {
        log.conflict("index " + index_name + " says its keys have " + std::to_string(old_key_size) +
                     " characters, which its records do not bear out: rebuilt with " + std::to_string(key_size));
        // Entries of another key size cannot equal keys cut to key_size. From here the map and the
        // record numbers alone decide, and the old deleted marks and alternate keys no longer
        // count.
        hints = Hints{};
    }
    for (Candidate& c : cands) c.key.resize(key_size);
    Decision d = decide(cands, hints, index != nullptr, log);

    // A node's capacity depends on the key size, so it is carried over only with it. An entry
    // takes its key plus 3 bytes out of 250: 19 entries of 10 characters fit, but only 10 of 22.
    const std::uint16_t max_entries =
        index && key_size == old_key_size ? index->max_entries() : max_entries_for(key_size);
    if (index) {
        index = IndexSalvage::replace(std::move(index), d.entries, key_size, max_entries);
    } else {
        index = IndexSalvage::build_in_place(env, index_path, key_size, max_entries, d.entries);
    }
    // The map and the records are written only once an undamaged index is there; until then a
    // failure leaves them as they were.
    if (!index || index->damaged()) return give_up(std::move(index));
    if (!write_map_and_release(data, map, d, cands, &result.records_freed)) return give_up(std::move(index));
    index->sync();
    result.keys = d.entries.size();
    result.conflicts = log.conflicts();
    result.ok = true;
    log.write_conflicts();
    log.line(summary(reason, index_name, result));
    if (report) *report = result;
    return index;
}

}  // namespace

std::unique_ptr<IndexControlBlock> rebuild_from_data(DataFileControl& data, std::unique_ptr<IndexControlBlock> index,
                                                     DataBaseRepair* report, std::string_view reason) {
    // Copied before index is moved from: in one call with the move, path() might run on an empty
    // pointer. The index must not be null.
    const std::filesystem::path path = index->path();
    return repair(data, std::move(index), path, std::string(reason), report);
}

std::unique_ptr<IndexControlBlock> rebuild_index_from_data(DataFileControl& data,
                                                           const std::filesystem::path& index_path,
                                                           DataBaseRepair* report) {
    // With no index there are no hints, so keys have 22 characters, the map and the record number
    // settle duplicates, and no key is logged as missing from the index.
    return repair(data, nullptr, index_path, "could not open its index", report);
}

}  // namespace pos::kdb
