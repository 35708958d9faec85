// Room ahead in an index: through the keyed-file interface a node written past the end of the
// file is followed by zeroed blocks up to the next 16 KiB (16 384 bytes), so that the adds after
// it write inside the file. The blocks past the last node hold nothing and are free in the node
// map (page at block 3, bit i for block 1 + 2i, top bit first); every reader (a search, the
// check at open, the repair from the leaves or from the records) finds the same keys in a file
// with room as in one without, and a file written without room opens and takes room as it grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/tests/keyed_site_db.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::kdb {

namespace {

using testing::bytes;
using testing::file_bytes;
using testing::keyed_files_in;
using testing::padded;

constexpr std::uint64_t kRoom = 16384;

std::string key32(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%05d", i);
    return padded(buf, 32);
}

// The end of the last block the node map of the index at `path` marks in use (each block's
// 256 bytes end at (block + 1) x 128), read from the file as a reader of the format does.
std::uint64_t end_of_last_block_in_use(const std::filesystem::path& path) {
    const auto file = file_bytes(path);
    const std::uint16_t map_pages = static_cast<std::uint16_t>(file[6] | file[7] << 8);
    std::uint64_t last = 1;
    for (std::uint16_t k = 0; k < map_pages; ++k) {
        const std::size_t page = (std::size_t{3} + 2 * k - 1) * 128;
        for (unsigned bit = 0; bit < 2048; ++bit) {
            if (file[page + bit / 8] & (0x80u >> (bit % 8))) last = 4096u * k + 1 + 2 * bit;
        }
    }
    return (last + 1) * 128;
}

// The file is zero from `from` to its end.
bool zero_from(const std::filesystem::path& path, std::uint64_t from) {
    const auto file = file_bytes(path);
    return from <= file.size() && std::all_of(file.begin() + static_cast<long>(from), file.end(),
                                              [](std::uint8_t b) { return b == 0; });
}

TEST(IndexRoom, ANodePastTheEndTakesRoomUpToTheNext16KiB) {
    testsupport::TempSiteRoot site;
    auto kf = keyed_files_in(site.path());
    const auto path = site.path() / "T.XXX";
    int status = 1;
    ASSERT_EQ(kf->ccrfx(0, 0, "T       XXX", 32, 0, &status), 0);
    ASSERT_EQ(std::filesystem::file_size(path), 768u);  // header, one map page, the root leaf
    ASSERT_EQ(kf->copfx(1, 0, "T       XXX", &status), 0);
    // Keys in ascending order split the last leaf again and again: the file grows by new nodes
    // only, and takes its second room when the node after block 127 (ending at byte 16 384) comes.
    int added = 0;
    while (std::filesystem::file_size(path) <= kRoom && added < 1000) {
        ++added;
        ASSERT_EQ(kf->caddk(1, bytes(key32(added)), static_cast<std::uint16_t>(added), 0, &status), 0);
        const std::uint64_t end = end_of_last_block_in_use(path);
        const std::uint64_t expected = end <= 768 ? 768 : (end + kRoom - 1) / kRoom * kRoom;
        ASSERT_EQ(std::filesystem::file_size(path), expected) << "after key " << added;
        ASSERT_TRUE(zero_from(path, end)) << "after key " << added;
    }
    EXPECT_EQ(std::filesystem::file_size(path), 2 * kRoom);
    ASSERT_EQ(kf->cclfx(1, &status), 0);

    // The plain routines read every key back from the file with room.
    KfEnv env;
    IndexControlBlock* icb = opfile(env, path);
    ASSERT_NE(icb, nullptr);
    EXPECT_EQ(env.kferr, kKfOk);
    for (int i = 1; i <= added; ++i) {
        std::string key = key32(i);
        std::uint16_t value = 0;
        std::uint8_t tag = 9;
        ASSERT_EQ(findkey(icb, 1, reinterpret_cast<std::uint8_t*>(key.data()), &value, &tag), 1) << i;
        EXPECT_EQ(value, i);
        EXPECT_EQ(tag, 0);
    }
    EXPECT_EQ(clfile(icb), 1);
}

class IndexRoomSite : public testing::SiteDbTest {};

// A site's data base made through the interface has room after its last node; the check at open
// accepts it as it is, and both repairs (from the records with the leaves as hints, and an index
// alone rebuilt from its leaves) find every key at its record.
TEST_F(IndexRoomSite, TheCheckAndTheRepairsReadAnIndexWithRoomAsTheSame) {
    make_db(600);
    const auto index_path = dir_ / "POS-R.XXX";
    const std::uint64_t end = end_of_last_block_in_use(index_path);
    ASSERT_GT(std::filesystem::file_size(index_path), end);
    EXPECT_EQ(std::filesystem::file_size(index_path) % kRoom, 0u);
    EXPECT_TRUE(zero_from(index_path, end));
    {
        auto kf = open();
        EXPECT_EQ(kf->repairs(), 0u) << all_log();
        EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{});
        int status = 1;
        EXPECT_EQ(kf->cclfx(1, &status), 0);
        EXPECT_EQ(kf->cclfd(fcb_, &status), 0);
    }
    // Both files as a killed file server leaves them: open flags set.
    for (const char* name : {"POS-R", "POS-R.XXX"}) {
        auto f = platform::default_fs().open(dir_ / name, platform::OpenMode::kReadWrite);
        ASSERT_NE(f, nullptr);
        const std::uint8_t one[2] = {1, 0};
        ASSERT_TRUE(f->write_at(8, one, 2));
    }
    const std::filesystem::path index_copy = dir_ / "COPY.XXX";
    std::filesystem::copy_file(index_path, index_copy);
    {
        auto kf = open();
        EXPECT_EQ(kf->repairs(), 1u) << all_log();
        EXPECT_EQ(lines_with(" 0 conflicts"), 1u) << all_log();
        EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{});
    }
    // The copy alone (no data file beside it) is rebuilt from its leaves.
    KfEnv env;
    auto index = IndexControlBlock::open(env, index_copy);
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->was_unclean());
    std::size_t keys = 0;
    for (const auto& [key, n] : db_.numbers) {
        std::string probe = padded(key, index->key_size(), '\0');
        std::uint16_t value = 0;
        std::uint8_t tag = 9;
        ASSERT_EQ(index->find(1, reinterpret_cast<std::uint8_t*>(probe.data()), &value, &tag), 1) << key;
        EXPECT_EQ(value, n) << key;
        ++keys;
    }
    EXPECT_EQ(keys, 600u);
    EXPECT_EQ(index->close(), 1);
}

// An index written without room (by the plain routines, or before room was taken) opens through
// the interface as it is and takes room when it next grows.
TEST_F(IndexRoomSite, AnIndexWithoutRoomOpensAndTakesRoomWhenItGrows) {
    dir_ = site_.mkdir("pos");
    {
        auto kf = keyed_files_in(dir_);
        kf->env().index_room_bytes = 0;
        db_ = testing::SiteDb{};
        int status = 1;
        ASSERT_EQ(kf->ccrfd(0, testing::kSiteData, 2000, 0, &status), 0);
        ASSERT_EQ(IndexControlBlock::create(kf->env(), dir_ / "POS-R.XXX", 22, max_entries_for(22), 2000), 1);
        ASSERT_EQ(kf->copfd(0, testing::kSiteData, fcb_, &status), 0);
        ASSERT_EQ(kf->copfx(1, 0, testing::kSiteIndex, &status), 0);
        for (const std::string& key : testing::site_keys(300)) {
            std::uint16_t n = 0;
            std::uint8_t flag = 0;
            const std::string rec = testing::site_record(key);
            ASSERT_NE(kf->cgetr(fcb_, &n, &flag), 0);
            ASSERT_EQ(kf->caddk(1, bytes(key), n, 0, &status), 0);
            ASSERT_EQ(kf->cwrbk(fcb_, n, bytes(rec), &status), 0);
            db_.records[key] = rec;
            db_.numbers[key] = n;
        }
        ASSERT_EQ(kf->cclfx(1, &status), 0);
        ASSERT_EQ(kf->cclfd(fcb_, &status), 0);
    }
    const auto index_path = dir_ / "POS-R.XXX";
    ASSERT_EQ(std::filesystem::file_size(index_path), end_of_last_block_in_use(index_path));
    auto kf = open();
    EXPECT_EQ(kf->repairs(), 0u) << all_log();
    EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{});
    int status = 1;
    const auto more = testing::site_keys(900);
    for (std::size_t i = 300; i < more.size(); ++i) {
        std::uint16_t n = 0;
        std::uint8_t flag = 0;
        const std::string rec = testing::site_record(more[i]);
        ASSERT_NE(kf->cgetr(fcb_, &n, &flag), 0);
        ASSERT_EQ(kf->caddk(1, bytes(more[i]), n, 0, &status), 0);
        ASSERT_EQ(kf->cwrbk(fcb_, n, bytes(rec), &status), 0);
        db_.records[more[i]] = rec;
        db_.numbers[more[i]] = n;
    }
    const std::uint64_t end = end_of_last_block_in_use(index_path);
    EXPECT_EQ(std::filesystem::file_size(index_path), (end + kRoom - 1) / kRoom * kRoom);
    EXPECT_TRUE(zero_from(index_path, end));
    EXPECT_EQ(kf->cclfx(1, &status), 0);
    EXPECT_EQ(kf->cclfd(fcb_, &status), 0);
    auto again = open();
    EXPECT_EQ(again->repairs(), 0u) << all_log();
    EXPECT_EQ(testing::lost_records(*again, fcb_, db_), std::vector<std::string>{});
}

// On a full disk the room is not taken, but the node that grew the file is written and the add
// succeeds; the next node past the end takes the room once there is space again.
TEST(IndexRoom, RoomNotTakenOnAFullDiskLeavesTheNodeWritten) {
    testsupport::TempSiteRoot site;
    const auto path = site.path() / "T.XXX";
    {
        // Seven keys and the sentinel: a root over two leaves (blocks 5 and 7, root 9), no room.
        KfEnv plain;
        ASSERT_EQ(crfile(plain, path, 32, 0), 1);
        IndexControlBlock* icb = opfile(plain, path);
        ASSERT_NE(icb, nullptr);
        for (int i = 1; i <= 7; ++i)
            ASSERT_EQ(addkey(icb, bytes(key32(i)), static_cast<std::uint16_t>(i), 0), 1);
        ASSERT_EQ(clfile(icb), 1);
        ASSERT_EQ(std::filesystem::file_size(path), 5u * 256);
    }
    testsupport::FaultFileSystem disk;
    KfEnv env(disk);
    env.index_room_bytes = kRoom;
    auto index = IndexControlBlock::open(env, path);
    ASSERT_NE(index, nullptr);
    // The last leaf holds keys 4 to 7; keys 8 to 10 fill it and key 11 splits it into block 11.
    for (int i = 8; i <= 10; ++i) ASSERT_EQ(index->add(bytes(key32(i)), static_cast<std::uint16_t>(i), 0), 1);
    disk.fill_disk_after_growths(1);  // the node's own write, not the room after it
    ASSERT_EQ(index->add(bytes(key32(11)), 11, 0), 1);
    EXPECT_FALSE(index->damaged());
    EXPECT_EQ(std::filesystem::file_size(path), 6u * 256);
    disk.heal();
    for (int i = 12; i <= 14; ++i)
        ASSERT_EQ(index->add(bytes(key32(i)), static_cast<std::uint16_t>(i), 0), 1);
    EXPECT_EQ(std::filesystem::file_size(path), 6u * 256);
    ASSERT_EQ(index->add(bytes(key32(15)), 15, 0), 1);  // the next split: block 13
    EXPECT_EQ(std::filesystem::file_size(path), kRoom);
    for (int i = 1; i <= 15; ++i) {
        std::string key = key32(i);
        std::uint16_t value = 0;
        ASSERT_EQ(index->find(1, reinterpret_cast<std::uint8_t*>(key.data()), &value, nullptr), 1) << i;
        EXPECT_EQ(value, i);
    }
    EXPECT_EQ(index->close(), 1);
}

}  // namespace

}  // namespace pos::kdb
