// An index made by crfile has 32-byte keys, ten bytes more than a record's own key: after an
// unclean stop such an index must not be rebuilt from the records, whose bytes 22-31 are data.
#include <gtest/gtest.h>

#include "common/keyeddb/tests/keyed_workload.h"

namespace pos::kdb {

namespace {

using testing::bytes;
using testing::key_of;
using testing::kDataName;
using testing::kIndexName;
using testing::record_of;

std::string long_key(std::uint32_t id) { return key_of(id) + std::string(10, ' '); }

TEST(KeyedLongKeyRepair, UncleanStopKeepsEveryKeyOfA32ByteIndex) {
    testsupport::TempSiteRoot site;
    auto live = site.mkdir("live");
    auto copy = site.mkdir("copy");
    auto kf = testing::keyed_files_in(live);
    char fcb[12];
    int status = 1;
    ASSERT_EQ(kf->ccrfd(0, kDataName, 200, 0, &status), 0);
    ASSERT_EQ(kf->ccrfx(0, 0, kIndexName, 22, 200, &status), 0);  // crfile writes key size 32
    ASSERT_EQ(kf->copfd(0, kDataName, fcb, &status), 0);
    ASSERT_EQ(kf->copfx(1, 0, kIndexName, &status), 0);
    std::map<std::uint32_t, std::uint16_t> where;
    for (std::uint32_t id = 1; id <= 30; ++id) {
        std::uint16_t n = 0;
        std::uint8_t flag = 0;
        ASSERT_NE(kf->cgetr(fcb, &n, &flag), 0);
        ASSERT_EQ(kf->caddk(1, bytes(long_key(id)), n, 0, &status), 0);
        std::string rec = record_of(id, 1);  // bytes 22-31 are not blank
        ASSERT_NE(rec.substr(22, 10), std::string(10, ' '));
        ASSERT_EQ(kf->cwrbk(fcb, n, bytes(rec), &status), 0);
        where[id] = n;
    }
    ASSERT_EQ(kf->csync(&status), 0);
    // Copy while both files are still open: both open flags set, as a killed server leaves them.
    for (const char* f : {"POS-R", "POS-R.XXX"})
        std::filesystem::copy_file(live / f, copy / f, std::filesystem::copy_options::overwrite_existing);

    auto again = testing::keyed_files_in(copy);
    char fcb2[12];
    ASSERT_EQ(again->copfd(0, kDataName, fcb2, &status), 0);
    ASSERT_EQ(again->copfx(1, 0, kIndexName, &status), 0);
    for (auto [id, n] : where) {
        std::string key = long_key(id);
        std::uint16_t found_n = 0;
        std::uint8_t tag = 0, found = 0;
        again->cfind(1, 1, reinterpret_cast<std::uint8_t*>(key.data()), &found_n, &tag, &found);
        EXPECT_EQ(found, 1) << "key " << id;
        EXPECT_EQ(found_n, n) << "key " << id;
    }
}

}  // namespace
}  // namespace pos::kdb
