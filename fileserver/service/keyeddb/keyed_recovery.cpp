/*
 * Rebuilds an index from the data file's records in stages whose order matters. The old index, the
 * allocation map and the records are read first, with nothing written. Then decide picks the live
 * records and the entries to keep, and the index is replaced from that list. Only after that does
 * release_dead change the data file, so an earlier failure leaves the data file as it was. The set
 * of live record numbers links the two: decide fills it and release_dead frees what it does not
 * name.
 */
#include "fileserver/service/keyeddb/keyed_recovery.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fileserver/service/keyeddb/btree_salvage.h"

namespace pos::kdb {
namespace {

struct Candidate {
    std::string key;
    std::uint16_t n;
};

// What the old index still says. The lookups hold positions in entries, not pointers, so they stay
// right when the struct is moved. Deleted entries can be found by key but are left out of
// live_by_record, so they claim no record.
struct Hints {
    std::vector<IndexEntry> entries;
    std::unordered_map<std::string, std::size_t> by_key;
    std::unordered_map<std::uint16_t, std::vector<std::size_t>> live_by_record;

    const IndexEntry* find(const std::string& key) const {
        auto it = by_key.find(key);
        return it == by_key.end() ? nullptr : &entries[it->second];
    }
    // Some other key's live entry points at record n.
    bool claimed_by_other(std::uint16_t n, const std::string& key) const {
        auto it = live_by_record.find(n);
        if (it == live_by_record.end()) return false;
        for (std::size_t i : it->second) {
            if (entries[i].key != key) return true;
        }
        return false;
    }
};

Hints read_hints(IndexControlBlock& index) {
    Hints h;
    const std::size_t ks = index.key_size();
    bool walked = index.walk_entries([&](const std::uint8_t* key, std::uint8_t tag, std::uint16_t value) {
        std::string k(reinterpret_cast<const char*>(key), ks);
        if (k.find_first_not_of('\0') != std::string::npos) h.entries.push_back({k, value, tag});
        return true;
    });
    // A tree that cannot be walked still has its leaves.
    if (!walked) h.entries = IndexSalvage::leaf_entries(index);
    // If a key turns up twice, emplace keeps the first entry.
    for (std::size_t i = 0; i < h.entries.size(); ++i) {
        h.by_key.emplace(h.entries[i].key, i);
        if (h.entries[i].tag != kDeletedTag) h.live_by_record[h.entries[i].value].push_back(i);
    }
    return h;
}

// Every record whose map bit is set and whose first byte is not NUL, by key then number; and the
// records that hold anything at all in their first byte.
bool read_candidates(DataFileControl& data, const std::vector<std::uint8_t>& map, std::size_t key_size,
                     std::vector<Candidate>* candidates, std::vector<std::uint16_t>* nonempty) {
    constexpr std::size_t kSpanRecords = 256;
    std::vector<std::uint8_t> span(kSpanRecords * kRecordBytes);
    const long long size = data.size();
    // n has 32 bits so that adding 2 near the top of the 16-bit record numbers cannot wrap round.
    // The inner loop moves n on by whole records only, so a record cut off at the end of a span is
    // read again at the start of the next.
    for (std::uint32_t n = data.first_record(); n <= kMaxBlock && data.in_map_range(n);) {
        long long offset = static_cast<long long>(block_offset(n));
        if (offset + static_cast<long long>(kRecordBytes) > size) break;
        std::size_t want = std::min<long long>(span.size(), size - offset);
        long got = data.read_span(static_cast<std::uint16_t>(n), span.data(), want);
        // Less than one record means the end of the data and is a success; a negative count is a
        // read failure.
        if (got < static_cast<long>(kRecordBytes)) return got >= 0;
        for (std::size_t at = 0; at + kRecordBytes <= static_cast<std::size_t>(got) && n <= kMaxBlock;
             at += kRecordBytes, n += 2) {
            const std::uint8_t* rec = span.data() + at;
            if (rec[0] == 0 || !data.in_map_range(n)) continue;
            auto num = static_cast<std::uint16_t>(n);
            // Noted before the map is tested, because release_dead also blanks records that have
            // contents but a clear map bit.
            nonempty->push_back(num);
            // Record numbers count from 1 and a map page covers 4096 of them: 4095 is on page 0,
            // 4097 on page 1.
            std::uint16_t page = static_cast<std::uint16_t>((n - 1) / 4096);
            if (map_test(map.data() + page * kPageBytes, map_bit_of(n))) {
                candidates->push_back({std::string(reinterpret_cast<const char*>(rec), key_size), num});
            }
        }
    }
    return true;
}

// Picks the live record of every key and the index entries to keep.
std::vector<IndexEntry> decide(std::vector<Candidate>& cands, const Hints& hints, std::unordered_set<std::uint16_t>* live) {
    // Sorting puts the records of one key side by side, so each round of the loop below settles
    // one key as the range i to j - 1.
    std::sort(cands.begin(), cands.end(),
              [](const Candidate& a, const Candidate& b) { return a.key != b.key ? a.key < b.key : a.n < b.n; });
    std::vector<IndexEntry> out;
    std::unordered_set<std::string> record_keys;
    for (std::size_t i = 0; i < cands.size();) {
        std::size_t j = i;
        while (j < cands.size() && cands[j].key == cands[i].key) ++j;
        const std::string& key = cands[i].key;
        record_keys.insert(key);
        const IndexEntry* h = hints.find(key);
        std::uint16_t chosen = 0;
        // A deleted key chooses nothing, so its records stay out of live and are released later.
        if (!h || h->tag != kDeletedTag) {
            for (std::size_t c = i; c < j; ++c) {
                if (h && cands[c].n == h->value) chosen = cands[c].n;
            }
            // Used when the index does not know the key or names none of its records. With records
            // 5, 9 and 13, 13 is tried first, then 9, then 5, passing over any that another key's
            // live entry names; if all are claimed, the key is dropped.
            for (std::size_t c = i; c < j && chosen == 0; ++c) {
                std::size_t back = j - 1 - (c - i);  // the highest number first
                if (!hints.claimed_by_other(cands[back].n, key)) chosen = cands[back].n;
            }
        }
        if (chosen != 0) {
            out.push_back({key, chosen, h ? h->tag : std::uint8_t{0}});
            live->insert(chosen);
        }
        i = j;
    }
    // Keys that no record holds but that name a live record: alternate keys, which carry a tag
    // of their own (the file server's are 9). A tag-0 key whose record holds another key is what
    // a delete cut short leaves behind, its record since reused.
    for (const auto& e : hints.entries) {
        // This needs the finished live set, so it follows the loop above. Keys in record_keys were
        // settled there and would otherwise enter the index twice.
        bool alternate = e.tag != 0 && e.tag != kDeletedTag;
        if (alternate && !record_keys.count(e.key) && live->count(e.value)) out.push_back(e);
    }
    std::sort(out.begin(), out.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
    return out;
}

// The map is written before the records are blanked: after a stop in between, the clear bits
// already keep the leftover records from becoming candidates again. old_map must have as many
// pages as the data file's map.
bool release_dead(DataFileControl& data, const std::vector<std::uint8_t>& old_map,
                  const std::unordered_set<std::uint16_t>& live, const std::vector<std::uint16_t>& nonempty,
                  std::size_t* freed) {
    const std::uint16_t p = data.map_pages();
    std::vector<std::uint8_t> map(static_cast<std::size_t>(p) * kPageBytes, 0);
    for (unsigned bit = 0; bit < p + 1u; ++bit) map_set(map.data(), bit);
    for (std::uint16_t n : live) map_set(map.data() + ((n - 1) / 4096) * kPageBytes, map_bit_of(n));
    *freed = 0;
    // Counts bits set in the old map and clear in the new one: old 1110 and new 0110 give 1.
    for (std::size_t i = 0; i < map.size(); ++i) {
        *freed += static_cast<std::size_t>(__builtin_popcount(old_map[i] & ~map[i]));
    }
    if (!data.write_map(map.data())) return false;
    std::uint8_t rec[kRecordBytes];
    for (std::uint16_t n : nonempty) {
        if (live.count(n)) continue;
        if (!data.read(n, rec)) return false;
        rec[0] = 0;
        if (!data.write(n, rec)) return false;
    }
    return data.sync();
}

}  // namespace

// index must not be null on entry. Ownership passes in, so the caller goes on with the returned
// pointer only. A report is filled in on failure too, with ok false.
std::unique_ptr<IndexControlBlock> rebuild_from_data(DataFileControl& data, std::unique_ptr<IndexControlBlock> index,
                                                     DataBaseRepair* report) {
    KfEnv& env = data.env();
    DataBaseRepair result;
    const std::string data_name = data.path().filename().string();
    const std::string index_name = index->path().filename().string();
    auto give_up = [&](std::unique_ptr<IndexControlBlock> idx) {
        env.note("data base " + data_name + ": index " + index_name + " could not be rebuilt from the data file");
        if (report) *report = result;
        return idx;
    };

    Hints hints = read_hints(*index);
    std::vector<std::uint8_t> map(static_cast<std::size_t>(data.map_pages()) * kPageBytes);
    std::vector<Candidate> cands;
    std::vector<std::uint16_t> nonempty;
    if (!data.read_map(map.data()) || !read_candidates(data, map, index->key_size(), &cands, &nonempty)) {
        return give_up(std::move(index));
    }
    std::unordered_set<std::uint16_t> live;
    std::vector<IndexEntry> entries = decide(cands, hints, &live);

    index = IndexSalvage::replace(std::move(index), entries);
    if (!index || index->damaged()) return give_up(std::move(index));
    if (!release_dead(data, map, live, nonempty, &result.records_freed)) return give_up(std::move(index));
    index->sync();
    result.keys = entries.size();
    result.ok = true;
    env.note("data base " + data_name + " was not closed: index " + index_name + " rebuilt from the data file (" +
             std::to_string(result.keys) + " keys), allocation map rebuilt (" + std::to_string(result.records_freed) +
             " records released)");
    if (report) *report = result;
    return index;
}

}  // namespace pos::kdb
