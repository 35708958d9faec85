// The file server's ways of writing the data base, for the crash and fault tests: add (allocate,
// add the key or point it to the new record, write the record), rewrite in place, and delete
// (release the record, mark its key deleted, clear the record's first byte). Records carry
// their key, a version and filler that depends on it, so that a reader can tell exactly which
// write it sees.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "common/keyeddb/keyed_files.h"
#include "common/keyeddb/tests/keyed_test_util.h"

namespace pos::kdb::testing {

inline constexpr char kDataName[] = "POS-R      ";
inline constexpr char kIndexName[] = "POS-R   XXX";

inline std::string key_of(std::uint32_t id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "12%08u", id);
    return padded(buf, 22);
}

inline std::string record_of(std::uint32_t id, std::uint32_t version) {
    std::string rec = key_of(id);
    char buf[16];
    std::snprintf(buf, sizeof buf, "v%010u", version);
    rec += buf;
    for (std::size_t i = rec.size(); i < 256; ++i) rec.push_back(static_cast<char>(' ' + (version * 7 + i) % 90));
    return rec;
}

// Each returns false at the first call that reports a failure.
inline bool db_add(KeyedFiles& kf, const char* fcb, std::uint32_t id, std::uint32_t version) {
    std::string key = key_of(id);
    std::string rec = record_of(id, version);
    std::uint16_t n = 0;
    std::uint8_t flag = 0, done = 0;
    int status = 1;
    if (kf.cgetr(fcb, &n, &flag) == 0) return false;
    if (kf.caddk(1, bytes(key), n, 0, &status) != 0 && !kf.cmdky(1, bytes(key), n, 0, &done)) return false;
    return kf.cwrbk(fcb, n, bytes(rec), &status) == 0;
}

inline bool db_rewrite(KeyedFiles& kf, const char* fcb, std::uint16_t n, std::uint32_t id, std::uint32_t version) {
    int status = 1;
    return kf.cwrbk(fcb, n, bytes(record_of(id, version)), &status) == 0;
}

inline bool db_delete(KeyedFiles& kf, const char* fcb, std::uint16_t n, std::uint32_t id) {
    std::string key = key_of(id);
    std::uint8_t old[256];
    std::uint8_t done = 0;
    int status = 1;
    kf.cgivr(fcb, n);
    if (kf.crdbk(fcb, n, old, &status) != 0) return false;
    if (!kf.cmdky(1, bytes(key), n, kDeletedTag, &done)) return false;
    old[0] = 0;
    return kf.cwrbk(fcb, n, old, &status) == 0;
}

// The record number of a live key, 0 when absent.
inline std::uint16_t db_find(KeyedFiles& kf, std::uint32_t id) {
    std::string key = key_of(id);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    kf.cfind(1, 1, reinterpret_cast<std::uint8_t*>(key.data()), &n, &tag, &found);
    return found ? n : 0;
}

// Walks the open data base in key order and checks that every key leads to an allocated record
// holding that key, that no record serves two keys, and (unless the key is `loose`) that the
// record is one whole write. Returns id -> version.
inline std::map<std::uint32_t, std::uint32_t> read_data_base(KeyedFiles& kf, const char* fcb, long loose = -1) {
    std::map<std::uint32_t, std::uint32_t> seen;
    std::set<std::uint16_t> records;
    std::string key(22, '\0');
    std::uint16_t n = 0;
    std::uint8_t tag = 0;
    int status = 1;
    for (int r = kf.get_index(1)->first(reinterpret_cast<std::uint8_t*>(key.data()), &n, &tag); r == 1;
         r = kf.cfind(1, 3, reinterpret_cast<std::uint8_t*>(key.data()), &n, &tag, nullptr)) {
        std::uint8_t rec[256];
        EXPECT_EQ(kf.crdbk(fcb, n, rec, &status), 0);
        std::string got(reinterpret_cast<char*>(rec), 256);
        EXPECT_EQ(got.substr(0, 22), key) << "record " << n;
        auto id = static_cast<std::uint32_t>(std::stoul(key.substr(2, 8)));
        auto version = static_cast<std::uint32_t>(std::strtoul(got.substr(23, 10).c_str(), nullptr, 10));
        if (static_cast<long>(id) != loose) {
            EXPECT_EQ(got, record_of(id, version)) << "record " << n;
        }
        std::uint8_t allocated = 0;
        kf.cckrc(fcb, n, &allocated);
        EXPECT_EQ(allocated, 1) << "record " << n;
        EXPECT_TRUE(records.insert(n).second) << "record " << n << " serves two keys";
        seen[id] = version;
    }
    return seen;
}

}  // namespace pos::kdb::testing
