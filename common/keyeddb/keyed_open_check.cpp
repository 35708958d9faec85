/*
 * Compares an index with its data file's size and allocation map and returns the disagreements as
 * text lines. The map is read into memory first; the index's tree walk then passes entries to a
 * callback that tests their record numbers against it. An unreadable map ends the check before the
 * walk.
 */
#include "common/keyeddb/keyed_open_check.h"

#include <cstring>

#include "common/keyeddb/kf_key_text.h"

namespace pos::kdb {
namespace {

bool all_zero(const std::uint8_t* key, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (key[i] != 0) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> check_at_open(DataFileControl& data, IndexControlBlock& index) {
    std::vector<std::string> findings;
    std::size_t found = 0;
    // Counts every disagreement but stores only the first 20: with 23 of them the list ends with
    // "3 more findings not listed".
    auto finding = [&](const std::string& line) {
        if (++found <= kCheckFindingsListed) findings.push_back(line);
    };
    std::vector<std::uint8_t> map(static_cast<std::size_t>(data.map_pages()) * kPageBytes);
    if (!data.read_map(map.data())) {
        findings.push_back("allocation map of " + data.path().filename().string() + " cannot be read");
        return findings;
    }
    const long long size = data.size();
    const std::size_t ks = index.key_size();
    // Keys of their own (tag 0) only: an alternate key names another key's record, and may name
    // a record given back since (the file server drops such a key when it reads it).
    auto check_entry = [&](const std::uint8_t* key, std::uint8_t tag, std::uint16_t n) {
        if (tag != 0 || all_zero(key, ks)) return;
        // Each test guards the next, so the offset and the map position are computed only for a
        // number in range. A map page covers 4096 records: record 4096 is looked up in page 0,
        // record 4097 in page 1.
        const bool record = data.record_number_ok(n) && data.in_map_range(n);
        const bool inside = record && static_cast<long long>(block_offset(n) + kRecordBytes) <= size;
        const bool in_use = inside && map_test(map.data() + ((n - 1) / 4096) * kPageBytes, map_bit_of(n));
        if (in_use) return;
        finding("key " + shown_key(key, ks) + " names record " + std::to_string(n) +
                (!record ? ", which is not a record of the data file"
                 : !inside ? ", past the end of the data file"
                           : ", which is free in the allocation map"));
    };
    std::string why;
    if (!index.check_tree(check_entry, &why)) {
        findings.insert(findings.begin(), "index " + index.path().filename().string() + ": " + why);
        return findings;
    }
    if (found > kCheckFindingsListed) findings.push_back(std::to_string(found - kCheckFindingsListed) + " more findings not listed");
    return findings;
}

}  // namespace pos::kdb
