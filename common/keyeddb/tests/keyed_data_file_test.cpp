// Data files byte for byte and the record allocation of the keyed-file interface: the header
// (map page count at bytes 6-7, open flag at 8-9), the map (bit i of page k for block
// 4096k + 1 + 2i, top bit first), records at (n - 1) x 128.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/keyeddb/keyed_files.h"
#include "common/keyeddb/tests/keyed_test_util.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::kdb {

namespace {

using testing::as_vector;
using testing::file_bytes;
using testing::keyed_files_in;
using testing::Page;
using testing::page_at;

constexpr char kName[] = "POS-R      ";

TEST(KeyedDataFile, NewFileIsHeaderMapAndZeroedAreas) {
    struct Case {
        std::uint16_t expected;
        std::uint16_t pages;
        std::uint8_t first_map_byte;  // header and map pages marked
    };
    for (Case c : {Case{0, 1, 0xC0}, Case{2048, 2, 0xE0}, Case{10000, 5, 0xFC}}) {
        SCOPED_TRACE(c.expected);
        testsupport::TempSiteRoot site;
        auto kf = keyed_files_in(site.path());
        int status = 9;
        EXPECT_EQ(kf->ccrfd(0, kName, c.expected, 0, &status), 0);
        EXPECT_EQ(status, 0);
        auto file = file_bytes(site.path() / "POS-R");
        // Header, map page 1, and p zeroed areas at blocks 5 .. 2p + 3.
        ASSERT_EQ(file.size(), 256u * (c.pages + 2));
        EXPECT_EQ(page_at(file, 1), as_vector(Page().u16(6, c.pages)));
        EXPECT_EQ(page_at(file, 3), as_vector(Page().u8(0, c.first_map_byte)));
        for (std::uint16_t k = 1; k <= c.pages; ++k) EXPECT_EQ(page_at(file, 3 + 2 * k), as_vector(Page()));
    }
}

TEST(KeyedDataFile, CreateRefusesAnExistingFile) {
    testsupport::TempSiteRoot site;
    site.write("POS-R", "keep me");
    auto kf = keyed_files_in(site.path());
    int status = 0;
    EXPECT_EQ(kf->ccrfd(0, kName, 0, 0, &status), 1);
    EXPECT_EQ(kf->kferr(), kKfCannotOpen);
    EXPECT_EQ(site.read("POS-R"), "keep me");
}

struct Opened {
    testsupport::TempSiteRoot site;
    std::unique_ptr<KeyedFiles> kf;
    char fcb[12] = {};
    explicit Opened(std::uint16_t expected = 0) : kf(keyed_files_in(site.path())) {
        int status = 1;
        kf->ccrfd(0, kName, expected, 0, &status);
        kf->copfd(0, kName, fcb, &status);
        EXPECT_EQ(status, 0);
    }
    std::uint16_t get() {
        std::uint16_t n = 0;
        std::uint8_t flag = 9;
        std::uint16_t r = kf->cgetr(fcb, &n, &flag);
        EXPECT_EQ(r, n);
        EXPECT_EQ(flag, 0);
        return n;
    }
};

TEST(KeyedDataFile, RecordNumbersComeFromTheMapInOrderAndAreReused) {
    Opened db;
    EXPECT_EQ(db.fcb[0], 1);
    EXPECT_EQ(std::memcmp(db.fcb + 1, kName, 11), 0);
    EXPECT_EQ(page_at(file_bytes(db.site.path() / "POS-R"), 1), as_vector(Page().u16(6, 1).u16(8, 1)));
    EXPECT_EQ(db.get(), 5);
    EXPECT_EQ(db.get(), 7);
    EXPECT_EQ(db.get(), 9);
    EXPECT_EQ(db.get(), 11);
    // The map page is on disk with each allocation: blocks 1, 3, 5, 7, 9, 11.
    EXPECT_EQ(page_at(file_bytes(db.site.path() / "POS-R"), 3), as_vector(Page().u8(0, 0xFC)));
    db.kf->cgivr(db.fcb, 5);
    EXPECT_EQ(page_at(file_bytes(db.site.path() / "POS-R"), 3), as_vector(Page().u8(0, 0xDC)));
    EXPECT_EQ(db.get(), 5);
    db.kf->cgivr(db.fcb, 9);
    db.kf->cgivr(db.fcb, 7);
    EXPECT_EQ(db.get(), 7);
    EXPECT_EQ(db.get(), 9);
    EXPECT_EQ(db.get(), 13);
    std::uint8_t allocated = 9;
    EXPECT_EQ(db.kf->cckrc(db.fcb, 13, &allocated), 1);
    EXPECT_EQ(allocated, 1);
    EXPECT_EQ(db.kf->cckrc(db.fcb, 15, &allocated), 0);
    EXPECT_EQ(allocated, 0);
    int status = 1;
    EXPECT_EQ(db.kf->cclfd(db.fcb, &status), 0);
    EXPECT_EQ(page_at(file_bytes(db.site.path() / "POS-R"), 1), as_vector(Page().u16(6, 1)));
}

TEST(KeyedDataFile, AllocationResumesAtThePageLastBroughtIn) {
    Opened db(4096);  // p = 3: records 1 .. 12287, first record at block 9
    EXPECT_EQ(db.get(), 9);
    // Testing a record of the second page brings that page in; allocation goes on there.
    std::uint8_t allocated = 1;
    db.kf->cckrc(db.fcb, 4101, &allocated);
    EXPECT_EQ(allocated, 0);
    EXPECT_EQ(db.get(), 4097);
    EXPECT_EQ(db.get(), 4099);
    db.kf->csmap(db.fcb, 8193, 1);  // the third page
    EXPECT_EQ(db.get(), 8195);
}

TEST(KeyedDataFile, FullLaterPagesFallBackToFreeRecordsOfTheFirst) {
    Opened db(2048);  // p = 2
    EXPECT_EQ(db.get(), 7);
    for (std::uint32_t n = 4097; n <= 8191; n += 2) db.kf->csmap(db.fcb, static_cast<std::uint16_t>(n), 1);
    // The second page is held and full; the first still has room.
    EXPECT_EQ(db.get(), 9);
}

TEST(KeyedDataFile, RecordNumbersAbove32767AreNeverHandedOut) {
    testsupport::TempSiteRoot site;
    auto kf = keyed_files_in(site.path());
    int status = 1;
    ASSERT_EQ(kf->ccrfd(0, kName, 30720, 0, &status), 0);  // p = 16: records up to 65535
    {
        // Mark every record up to 32767 as taken: map pages 1 to 8 (blocks 3 .. 17) all ones.
        auto f = platform::default_fs().open(site.path() / "POS-R", platform::OpenMode::kReadWrite);
        std::uint8_t ones[256];
        std::memset(ones, 0xFF, sizeof ones);
        for (int k = 0; k < 8; ++k) ASSERT_TRUE(f->write_at((3 + 2 * k - 1) * 128, ones, 256));
    }
    char fcb[12];
    ASSERT_EQ(kf->copfd(0, kName, fcb, &status), 0);
    std::vector<std::string> traces;
    kf->set_trace([&](std::string_view routine, std::string_view text) {
        traces.push_back(std::string(routine) + ":" + std::string(text));
    });
    std::uint16_t n = 1;
    std::uint8_t flag = 1;
    EXPECT_EQ(kf->cgetr(fcb, &n, &flag), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(traces, std::vector<std::string>{"cgetr:error in finddp"});
    // The record was not taken: the bit of 32769 is still clear.
    std::uint8_t allocated = 1;
    kf->cckrc(fcb, 32769, &allocated);
    EXPECT_EQ(allocated, 0);
}

TEST(KeyedDataFile, RecordsAreReadAndWrittenAtTheirBlocks) {
    Opened db;
    std::uint8_t rec[256];
    for (int i = 0; i < 256; ++i) rec[i] = static_cast<std::uint8_t>(i);
    int status = 1;
    std::uint16_t n = db.get();
    ASSERT_EQ(db.kf->cwrbk(db.fcb, n, rec, &status), 0);
    ASSERT_EQ(db.kf->cwrbk(db.fcb, 4097, rec, &status), 0);  // outside the map, past the end
    auto file = file_bytes(db.site.path() / "POS-R");
    EXPECT_EQ(page_at(file, 5), std::vector<std::uint8_t>(rec, rec + 256));
    EXPECT_EQ(page_at(file, 4097), std::vector<std::uint8_t>(rec, rec + 256));
    EXPECT_EQ(file.size(), 4098u * 128);
    std::uint8_t back[256] = {};
    ASSERT_EQ(db.kf->crdbk(db.fcb, 4097, back, &status), 0);
    EXPECT_EQ(std::memcmp(back, rec, 256), 0);
}

TEST(KeyedDataFile, WritesOutsideTheRecordsAreRefused) {
    Opened db;
    std::uint8_t rec[256] = {'X'};
    int status = 0;
    std::vector<std::string> traces;
    db.kf->set_trace([&](std::string_view routine, std::string_view text) {
        traces.push_back(std::string(routine) + ":" + std::string(text));
    });
    // cwtbk keeps to the map's range; cwrbk does not.
    EXPECT_EQ(db.kf->cwtbk(db.fcb, 4097, rec, &status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(db.kf->cwtbk(db.fcb, 4095, rec, &status), 0);
    // The header (1), the map page (3) and even block numbers are never records.
    for (std::uint16_t n : {1, 3, 6}) EXPECT_EQ(db.kf->cwrbk(db.fcb, n, rec, &status), 1) << n;
    EXPECT_EQ(traces, (std::vector<std::string>{"cwtbk:error in wrtblkd", "cwrbk:error in wrblkd",
                                                "cwrbk:error in wrblkd", "cwrbk:error in wrblkd"}));
    auto file = file_bytes(db.site.path() / "POS-R");
    EXPECT_EQ(page_at(file, 1), as_vector(Page().u16(6, 1).u16(8, 1)));
    EXPECT_EQ(page_at(file, 3), as_vector(Page().u8(0, 0xC0)));
}

TEST(KeyedDataFile, TableOfFiveAndUnknownControls) {
    testsupport::TempSiteRoot site;
    auto kf = keyed_files_in(site.path());
    std::vector<std::string> traces;
    kf->set_trace([&](std::string_view routine, std::string_view text) {
        traces.push_back(std::string(routine) + ":" + std::string(text));
    });
    const char* names[] = {"A          ", "B          ", "C          ", "D          ", "E          ", "F          "};
    char fcbs[6][12];
    int status = 1;
    for (int i = 0; i < 6; ++i) ASSERT_EQ(kf->ccrfd(0, names[i], 0, 0, &status), 0);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(kf->copfd(0, names[i], fcbs[i], &status), 0) << i;
    EXPECT_EQ(kf->copfd(0, names[5], fcbs[5], &status), 1);
    EXPECT_EQ(status, 1);
    // Closing one makes room.
    ASSERT_EQ(kf->cclfd(fcbs[2], &status), 0);
    std::uint8_t rec[256];
    EXPECT_EQ(kf->crdbk(fcbs[2], 5, rec, &status), 1);
    EXPECT_EQ(kf->cwrbk(fcbs[2], 5, rec, &status), 1);
    EXPECT_EQ(kf->cwtbk(fcbs[2], 5, rec, &status), 1);
    EXPECT_EQ(kf->cclfd(fcbs[2], &status), 1);
    EXPECT_EQ(kf->copfd(0, names[5], fcbs[5], &status), 0);
    EXPECT_EQ(traces, (std::vector<std::string>{"copfd:table overflow ", "crdbk:no fcb match ", "cwrbk:no fcb match   ",
                                                "cwtbk:no fcb match  ", "cclfd:not open"}));
    // Opening a missing file fails in opfild.
    traces.clear();
    char fcb[12];
    kf->cclfd(fcbs[0], &status);
    EXPECT_EQ(kf->copfd(0, "MISSING    ", fcb, &status), 1);
    EXPECT_EQ(traces, std::vector<std::string>{"copfd:error in opfild"});
}

TEST(KeyedDataFile, ReadSideAsTheTerminalUsesIt) {
    // opfild / opfile / findkey / rdblkd / clfild / clfile on a copy of the SKU data base.
    testsupport::TempSiteRoot site;
    KfEnv env;
    auto data = site.path() / "SKU-B";
    auto index = site.path() / "SKU-B.XXX";
    ASSERT_EQ(crfild(env, data, 100), 1);
    ASSERT_EQ(IndexControlBlock::create(env, index, 22, 10, 100), 1);
    std::string key = testing::padded("12" + std::string("000000012345"), 22);
    {
        DataFileControl* d = opfild(env, data);
        IndexControlBlock* x = opfile(env, index);
        ASSERT_TRUE(d && x);
        std::uint16_t n = finddp(d);
        std::uint8_t rec[256];
        std::memset(rec, ' ', sizeof rec);
        std::memcpy(rec, key.data(), 22);
        std::memcpy(rec + 22, "COFFEE", 6);
        ASSERT_EQ(wrblkd(d, n, rec), 1);
        ASSERT_EQ(addkey(x, testing::bytes(key), n, 0), 1);
        ASSERT_EQ(clfile(x), 1);
        ASSERT_EQ(clfild(d), 1);
    }
    DataFileControl* d = opfild(env, data);
    IndexControlBlock* x = opfile(env, index);
    ASSERT_TRUE(d && x);
    std::uint8_t probe[22];
    std::memcpy(probe, key.data(), 22);
    std::uint16_t n = 0;
    std::uint8_t tag = 9;
    ASSERT_EQ(findkey(x, 1, probe, &n, &tag), 1);
    EXPECT_EQ(tag, 0);
    std::uint8_t rec[256];
    ASSERT_EQ(rdblkd(d, n, rec), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 28), key + "COFFEE");
    EXPECT_EQ(clfile(x), 1);
    EXPECT_EQ(clfild(d), 1);
}

}  // namespace
}  // namespace pos::kdb

namespace pos::kdb {

namespace {

// A record written past the end of the file is followed by zeroed records up to the next 16 KiB
// (16 384 bytes) of the file, so that the adds after it write inside the file; the zeroed records
// hold nothing and are handed out in order. No room is taken past the map's range.
TEST(KeyedDataFile, ARecordPastTheEndTakesRoomForTheNextRecords) {
    Opened db;  // one map page: records 5 to 4095, the file 6 blocks long
    const auto path = db.site.path() / "POS-R";
    std::uint8_t rec[256];
    std::memset(rec, 'r', sizeof rec);
    int status = 1;
    ASSERT_EQ(db.get(), 5);
    ASSERT_EQ(db.kf->cwrbk(db.fcb, 5, rec, &status), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 6u * 128);  // record 5 was made with the file
    ASSERT_EQ(db.get(), 7);
    ASSERT_EQ(db.kf->cwrbk(db.fcb, 7, rec, &status), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 16384u);
    auto file = file_bytes(path);
    EXPECT_EQ(page_at(file, 7), std::vector<std::uint8_t>(rec, rec + 256));
    EXPECT_EQ(std::count(file.begin() + 8 * 128, file.end(), 0), 16384 - 8 * 128);
    // The records in the room hold nothing: they are read as such and handed out in order.
    std::uint8_t back[256];
    ASSERT_EQ(db.kf->crdbk(db.fcb, 9, back, &status), 0);
    EXPECT_EQ(std::count(back, back + 256, 0), 256);
    for (std::uint16_t n = 9; n <= 127; n += 2) {
        ASSERT_EQ(db.get(), n);
        ASSERT_EQ(db.kf->cwrbk(db.fcb, n, rec, &status), 0);
    }
    EXPECT_EQ(std::filesystem::file_size(path), 16384u);  // record 127 ends at byte 16 384
    ASSERT_EQ(db.get(), 129);
    ASSERT_EQ(db.kf->cwrbk(db.fcb, 129, rec, &status), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 32768u);
    // The last record of the map's range ends the file; one past the range takes no room.
    ASSERT_EQ(db.kf->cwrbk(db.fcb, 4095, rec, &status), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 4096u * 128);
    ASSERT_EQ(db.kf->cwrbk(db.fcb, 4099, rec, &status), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 4100u * 128);
}

// On a full disk the room is not taken but the record is written; the next record past the end
// of the file then fails as it did without room.
TEST(KeyedDataFile, RoomNotTakenOnAFullDiskLeavesTheRecordWritten) {
    testsupport::TempSiteRoot site;
    testsupport::FaultFileSystem disk;
    auto kf = keyed_files_in(site.path(), disk);
    char fcb[12] = {};
    int status = 1;
    ASSERT_EQ(kf->ccrfd(0, kName, 0, 0, &status), 0);
    ASSERT_EQ(kf->copfd(0, kName, fcb, &status), 0);
    std::uint8_t rec[256];
    std::memset(rec, 'r', sizeof rec);
    disk.fill_disk_after_growths(1);  // the record's own write, not the room after it
    EXPECT_EQ(kf->cwrbk(fcb, 7, rec, &status), 0);
    EXPECT_EQ(std::filesystem::file_size(site.path() / "POS-R"), 8u * 128);
    EXPECT_EQ(kf->cwrbk(fcb, 9, rec, &status), 1);
    disk.heal();
    ASSERT_EQ(kf->cwrbk(fcb, 9, rec, &status), 0);
    EXPECT_EQ(std::filesystem::file_size(site.path() / "POS-R"), 16384u);
    EXPECT_EQ(page_at(file_bytes(site.path() / "POS-R"), 7), std::vector<std::uint8_t>(rec, rec + 256));
}

}  // namespace

}  // namespace pos::kdb
