// A data base shaped like a site's (parameter records, terminals, employees with sub-records,
// items, PLU pointers: 22-character keys, 10 to a node), built through the keyed-file interface
// and closed cleanly, and the damage a hostile or unlucky site does to its files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/keyeddb/keyed_files.h"
#include "common/keyeddb/tests/keyed_test_util.h"
#include "platform/file.h"
#include "platform/testsupport/temp_site.h"

namespace pos::kdb::testing {

inline constexpr char kSiteData[] = "POS-R      ";
inline constexpr char kSiteIndex[] = "POS-R   XXX";

struct SiteDb {
    std::map<std::string, std::string> records;  // key (22) -> the record's 256 bytes
    std::map<std::string, std::uint16_t> numbers;
};

// The keys of a site, `count` of them, in the order they are added.
inline std::vector<std::string> site_keys(std::size_t count) {
    std::vector<std::string> keys;
    for (const char* k : {"001600", "001601", "001602", "0016019", "001901", "008881", "009999", "010000"}) {
        keys.push_back(padded(k, 22));
    }
    char buf[64];
    for (int t = 4; keys.size() < count && t <= 12; ++t) {
        std::snprintf(buf, sizeof buf, "17%03d", t);
        keys.push_back(padded(buf, 22));
    }
    // Employees: the sub-records differ only in their last four characters.
    for (int e = 1; keys.size() < count && e <= 20; ++e) {
        for (int sub = 1; sub <= 4 && keys.size() < count; ++sub) {
            std::snprintf(buf, sizeof buf, "19%04d            %04d", 40 + e, sub);
            keys.push_back(padded(buf, 22));
        }
    }
    for (int i = 0; keys.size() < count; ++i) {
        std::snprintf(buf, sizeof buf, i % 3 == 2 ? "18%03d" : "12%07d", i % 3 == 2 ? i : 1000 + 37 * i);
        keys.push_back(padded(buf, 22));
    }
    return keys;
}

inline std::string site_record(const std::string& key) {
    std::string rec = key + "DATA OF " + key.substr(0, 8);
    for (std::size_t i = rec.size(); i < 256; ++i) rec.push_back(static_cast<char>('A' + (i * 7 + key[3]) % 26));
    return rec;
}

// Creates POS-R and POS-R.XXX in `dir` holding `count` records and closes them cleanly.
inline SiteDb make_site_db(const std::filesystem::path& dir, std::size_t count, std::uint16_t expected = 2000) {
    SiteDb db;
    auto kf = keyed_files_in(dir);
    int status = 1;
    EXPECT_EQ(kf->ccrfd(0, kSiteData, expected, 0, &status), 0);
    EXPECT_EQ(IndexControlBlock::create(kf->env(), dir / "POS-R.XXX", 22, max_entries_for(22), expected), 1);
    char fcb[12];
    EXPECT_EQ(kf->copfd(0, kSiteData, fcb, &status), 0);
    EXPECT_EQ(kf->copfx(1, 0, kSiteIndex, &status), 0);
    for (const std::string& key : site_keys(count)) {
        std::uint16_t n = 0;
        std::uint8_t flag = 0;
        std::string rec = site_record(key);
        EXPECT_NE(kf->cgetr(fcb, &n, &flag), 0);
        EXPECT_EQ(kf->caddk(1, bytes(key), n, 0, &status), 0);
        EXPECT_EQ(kf->cwrbk(fcb, n, bytes(rec), &status), 0);
        db.records[key] = rec;
        db.numbers[key] = n;
    }
    EXPECT_EQ(kf->cclfx(1, &status), 0);
    EXPECT_EQ(kf->cclfd(fcb, &status), 0);
    return db;
}

// Every key of `db` read as the file server reads a record (exact search, then the record):
// the keys whose record is missing or differs.
inline std::vector<std::string> lost_records(KeyedFiles& kf, const char* fcb, const SiteDb& db) {
    std::vector<std::string> lost;
    for (const auto& [key, rec] : db.records) {
        std::string probe = key;
        std::uint16_t n = 0;
        std::uint8_t tag = 0, found = 0;
        std::uint8_t got[256];
        int status = 1;
        kf.cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found);
        if (found) kf.crdbk(fcb, n, got, &status);
        if (!found || status != 0 || std::memcmp(got, rec.data(), 256) != 0) lost.push_back(key);
    }
    return lost;
}

// A site data base of `records` records in a temporary folder, opened as the file server opens
// it with every line of its log kept.
class SiteDbTest : public ::testing::Test {
protected:
    void make_db(std::size_t records) {
        dir_ = site_.mkdir("pos");
        db_ = make_site_db(dir_, records);
    }

    // Opens as the file server does (data file first), or with the index first.
    std::unique_ptr<KeyedFiles> open(bool index_first = false) {
        auto kf = keyed_files_in(dir_);
        kf->set_log([this](std::string_view line) { log_.emplace_back(line); });
        int status = 1;
        if (index_first) {
            EXPECT_EQ(kf->copfx(1, 0, kSiteIndex, &status), 0);
        }
        EXPECT_EQ(kf->copfd(0, kSiteData, fcb_, &status), 0);
        EXPECT_EQ(kf->copfx(1, 0, kSiteIndex, &status), 0);
        return kf;
    }

    // The log lines that hold `text`.
    std::size_t lines_with(const std::string& text) const {
        return static_cast<std::size_t>(std::count_if(
            log_.begin(), log_.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    std::string all_log() const {
        std::string s;
        for (const auto& l : log_) s += l + "\n";
        return s;
    }

    testsupport::TempSiteRoot site_;
    std::filesystem::path dir_;
    SiteDb db_;
    char fcb_[12] = {};
    std::vector<std::string> log_;
};

// ---- damage ----

inline void patch_file(const std::filesystem::path& p, std::uint64_t at, const std::vector<std::uint8_t>& bytes_in) {
    auto f = platform::default_fs().open(p, platform::OpenMode::kReadWrite);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->write_at(at, bytes_in.data(), bytes_in.size()));
}

// What a program that stops without closing leaves: both open flags set.
inline void leave_open(const std::filesystem::path& dir) {
    for (const char* f : {"POS-R", "POS-R.XXX"}) patch_file(dir / f, 8, {1, 0});
}

inline void zero_block(const std::filesystem::path& p, std::uint32_t block) {
    patch_file(p, (block - 1) * 128ull, std::vector<std::uint8_t>(256, 0));
}

inline void flip_bit(const std::filesystem::path& p, std::uint64_t bit) {
    std::vector<std::uint8_t> all = file_bytes(p);
    ASSERT_LT(bit / 8, all.size());
    patch_file(p, bit / 8, {static_cast<std::uint8_t>(all[bit / 8] ^ (1u << (bit % 8)))});
}

// The byte offset of `key` inside a leaf entry of the index file (leaves are the nodes whose
// first byte is 0xFF), or 0 when no leaf holds it.
inline std::uint64_t leaf_offset_of(const std::filesystem::path& index, const std::string& key) {
    std::vector<std::uint8_t> all = file_bytes(index);
    const std::size_t entry = 22 + 3;
    for (std::size_t node = 4 * 128; node + 256 <= all.size(); node += 256) {
        if (all[node] != 0xFF) continue;
        for (std::size_t i = 0; i < all[node + 5] && 6 + (i + 1) * entry <= 256; ++i) {
            std::size_t at = node + 6 + i * entry;
            if (std::memcmp(all.data() + at, key.data(), 22) == 0) return at;
        }
    }
    return 0;
}

}  // namespace pos::kdb::testing
