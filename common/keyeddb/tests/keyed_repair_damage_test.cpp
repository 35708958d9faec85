// The repair of a data base that was not closed, when its files are damaged besides: no record
// that holds a key may be lost, whatever the map or the index say; the conflicts are logged and
// copies of both files are kept under side names before anything is changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "common/keyeddb/keyed_recovery.h"
#include "common/keyeddb/keyed_side_copies.h"
#include "common/keyeddb/tests/keyed_site_db.h"

namespace pos::kdb {

namespace {

using testing::bytes;

// Damages chosen bytes of a data file or its index, opens the pair and checks what the repair made
// of them. The fixture builds and closes a data base, keeps the expected records and their numbers
// in db_, then sets both open flags so that the next open() repairs. A test changes the files on
// disk before calling open(), which also fills log_; lost_records then searches by key and
// compares record bytes. Tests that run several damages set the flags again and clear log_ for
// each, or an earlier round would show in the result.
constexpr std::size_t kRecords = 164;

class RepairOfDamage : public testing::SiteDbTest {
protected:
    void SetUp() override {
        // The 164 keys come out as 8 parameter records, 9 terminals, 80 employee sub-records
        // (190041 to 190060, four each) and 67 items and PLU pointers.
        make_db(kRecords);
        testing::leave_open(dir_);
    }

    // Matches a whole line, so a changed word or count in the message fails the test; lines_with
    // matches a part.
    bool logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }
};

TEST_F(RepairOfDamage, ZeroedMapPageLosesNoRecordAndEveryRecordIsInUseAgain) {
    // Block 3 starts at byte (3 - 1) * 128 = 256, and the 256 bytes from there are cleared.
    testing::zero_block(dir_ / "POS-R", 3);
    auto kf = open();
    EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{});
    // lost_records does not ask the allocation map, so the map is checked here: a record still
    // free in it could be handed out again by cgetr and overwritten.
    for (const auto& [key, n] : db_.numbers) {
        std::uint8_t allocated = 0;
        kf->cckrc(fcb_, n, &allocated);
        EXPECT_EQ(allocated, 1) << "record " << n;
    }
    // The first record's line in full, one line per record (the first 40 listed), the summary.
    const auto& first = *std::min_element(db_.numbers.begin(), db_.numbers.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_TRUE(logged("data base POS-R: record " + std::to_string(first.second) + " holds key \"001600\" and was free in the allocation map: kept"))
        << all_log();
    EXPECT_EQ(lines_with("and was free in the allocation map: kept"), kConflictLinesLogged);
    // With 40 lines listed, 164 - 40 = 124 conflicts are left for this line.
    EXPECT_TRUE(logged("data base POS-R: " + std::to_string(kRecords - kConflictLinesLogged) + " more conflicts not listed"));
    EXPECT_TRUE(logged("data base POS-R was not closed: index POS-R.XXX rebuilt from the data file (164 keys), "
                       "allocation map rebuilt (0 records released, 164 conflicts)"))
        << all_log();
    // New records go past the old ones.
    std::uint16_t n = 0;
    std::uint8_t flag = 0;
    // Numbers count 128-byte blocks and a record fills two, so the old records stand at 5, 7, ...
    // 331 and the next one is 2 * 164 + 5 = 333.
    EXPECT_EQ(kf->cgetr(fcb_, &n, &flag), 2 * kRecords + 5);
}

TEST_F(RepairOfDamage, FlippedBitInAnIndexKeyKeepsTheRecordUnderItsOwnKey) {
    const std::string key = testing::padded("190043            0002", 22);
    std::uint64_t at = testing::leaf_offset_of(dir_ / "POS-R.XXX", key);
    // 0 means that no leaf holds the key; it cannot be a real position, as nodes start at byte
    // 512.
    ASSERT_NE(at, 0u);
    // Byte 4 of the key is '4' (0x34), and flipping bit 1 gives 0x36. No employee goes past
    // 190060, so the changed key cannot collide with a real one.
    testing::flip_bit(dir_ / "POS-R.XXX", (at + 4) * 8 + 1);  // '4' becomes '6': "190063..."
    auto kf = open();
    EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{});
    const std::string n = std::to_string(db_.numbers[key]);
    // One flipped bit gives two conflicts: the record's own key is missing from the index, and the
    // index has a key that its record does not hold.
    EXPECT_TRUE(logged("data base POS-R: record " + n + " holds key \"190043            0002\", which the index did not have: kept"))
        << all_log();
    EXPECT_TRUE(logged("data base POS-R: key \"190063            0002\" names record " + n +
                       ", which holds key \"190043            0002\": key dropped"))
        << all_log();
    // The damaged key is gone.
    std::string probe = testing::padded("190063            0002", 22);
    std::uint16_t got = 0;
    std::uint8_t tag = 0, found = 1;
    EXPECT_EQ(kf->cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &got, &tag, &found), 0);
}

TEST_F(RepairOfDamage, FlippedBitInARecordsKeyKeepsTheRecordAsItStands) {
    // The record and the index disagree about its key: the record is kept as it is, and the
    // index's key, which it no longer holds, is dropped.
    const std::string key = testing::padded("120001037", 22);
    // Checked first because operator[] would add a missing key with number 0, and the offset
    // computed from n - 1 below would then be far outside the file.
    ASSERT_TRUE(db_.numbers.count(key));
    const std::uint16_t n = db_.numbers[key];
    // Record n starts at byte (n - 1) * 128 with its key in front, so this is bit 0 of the key's
    // fifth character: 0x30 becomes 0x31.
    testing::flip_bit(dir_ / "POS-R", ((n - 1) * 128ull + 4) * 8);  // '0' becomes '1'
    std::string changed = db_.records[key];
    changed[4] = '1';
    auto kf = open();
    std::uint8_t rec[256];
    int status = 1;
    ASSERT_EQ(kf->crdbk(fcb_, n, rec, &status), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 256), changed);
    std::string probe = changed.substr(0, 22);
    std::uint16_t got = 0;
    std::uint8_t tag = 0, found = 0;
    EXPECT_EQ(kf->cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &got, &tag, &found), 1);
    EXPECT_EQ(got, n);
    EXPECT_TRUE(logged("data base POS-R: key \"120001037\" names record " + std::to_string(n) +
                       ", which holds key \"120011037\": key dropped"))
        << all_log();
    // The old key is gone by design, so it leaves the expected set; the other 163 records must
    // still be found unchanged.
    db_.records.erase(key);
    EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{});
}

TEST_F(RepairOfDamage, FiftyFlippedBitsInTheIndexLoseNoRecord) {
    // Anywhere in the index: header, node map, interior nodes, leaves.
    const std::vector<std::uint8_t> clean = testing::file_bytes(dir_ / "POS-R.XXX");
    // The standard fixes the output of mt19937 for a given seed, so a failing seed flips the same
    // bits on every platform.
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // patch_file overwrites without shortening, so the file is emptied first; otherwise the
        // tail of a longer, repaired index would survive. Only the index is restored: the data
        // file goes on as the last repair left it.
        std::filesystem::resize_file(dir_ / "POS-R.XXX", 0);
        testing::patch_file(dir_ / "POS-R.XXX", 0, clean);
        testing::leave_open(dir_);
        std::mt19937 rng(seed);
        // A flip may hit the index's own open flag at byte 8; the data file's flag is untouched
        // and still marks the pair as not closed.
        for (int i = 0; i < 50; ++i) testing::flip_bit(dir_ / "POS-R.XXX", rng() % (clean.size() * 8));
        log_.clear();
        auto kf = open();
        EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{}) << all_log();
        int status = 1;
        kf->cclfx(1, &status);
        kf->cclfd(fcb_, &status);
    }
}

TEST_F(RepairOfDamage, DamagedHeaderFieldsOfTheIndexLoseNoRecord) {
    // Values one or two flipped bits make of the header's fields that still pass for a header:
    // read with a smaller key size the entries are slices of others, and the employees' sub-
    // records (which differ only in their last characters) would fall together.
    struct Case {
        const char* what;
        // Byte offset of a 16-bit field stored low byte first: root at 0, key size at 2, keys to a
        // node at 4, map pages at 6. None of them reaches the open flag at 8.
        std::size_t at;
        std::uint16_t value;
    };
    const std::vector<std::uint8_t> clean = testing::file_bytes(dir_ / "POS-R.XXX");
    const std::uint16_t root = static_cast<std::uint16_t>(clean[0] | clean[1] << 8);
    // With key size 20, "190043            0001" and its three sisters all shrink to the same 20
    // characters. Nodes begin at block 5 and take two blocks, hence root 5 for the first and root
    // + 2 for the next.
    const Case cases[] = {
        {"key size 20", 2, 20}, {"key size 18", 2, 18}, {"key size 6", 2, 6},
        {"8 keys to a node", 4, 8}, {"3 map pages", 6, 3}, {"root at the first leaf", 0, 5},
        {"root one node further", 0, static_cast<std::uint16_t>(root + 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::resize_file(dir_ / "POS-R.XXX", 0);
        testing::patch_file(dir_ / "POS-R.XXX", 0, clean);
        testing::leave_open(dir_);
        testing::patch_file(dir_ / "POS-R.XXX", c.at, {static_cast<std::uint8_t>(c.value), static_cast<std::uint8_t>(c.value >> 8)});
        log_.clear();
        auto kf = open();
        EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{}) << all_log();
        // The repaired index must be back at 22, whatever size the damaged header gave.
        EXPECT_EQ(kf->get_index(1)->key_size(), 22);
        int status = 1;
        kf->cclfx(1, &status);
        kf->cclfd(fcb_, &status);
    }
}

TEST_F(RepairOfDamage, CopiesOfBothFilesAreKeptBeforeTheRepairThreeAtMost) {
    const std::filesystem::path data = dir_ / "POS-R", index = dir_ / "POS-R.XXX";
    std::vector<std::string> before_data, before_index;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testing::leave_open(dir_);
        // Written before the contents are read below, so the expected bytes include both the round
        // number and the set open flag.
        testing::patch_file(data, 0, {static_cast<std::uint8_t>(round)});  // tells the rounds apart
        before_data.push_back(testsupport::read_file(data));
        before_index.push_back(testsupport::read_file(index));
        log_.clear();
        auto kf = open();
        EXPECT_TRUE(logged("data base POS-R: copies kept before the repair: POS-R.before-repair-1, POS-R.XXX.before-repair-1"))
            << all_log();
    }
    // Newest first: the files exactly as the repair found them.
    for (int g = 1; g <= kSideCopiesKept; ++g) {
        // Copy 1 is the newest: g = 1 compares with round 4 and g = 3 with round 2, while the
        // copies of rounds 0 and 1 have been dropped.
        EXPECT_EQ(testsupport::read_file(side_copy_path(data, g)), before_data[5 - g]) << g;
        EXPECT_EQ(testsupport::read_file(side_copy_path(index, g)), before_index[5 - g]) << g;
    }
    EXPECT_EQ(side_copy_path(data, 1), dir_ / "POS-R.before-repair-1");
    EXPECT_FALSE(std::filesystem::exists(side_copy_path(data, kSideCopiesKept + 1)));
    EXPECT_FALSE(std::filesystem::exists(side_copy_path(index, kSideCopiesKept + 1)));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
    // The two files and three copies of each make 8; anything else left in the folder by a repair
    // would raise the count.
    EXPECT_EQ(files, 2u + 2u * kSideCopiesKept);
}

TEST_F(RepairOfDamage, AnIndexThatCannotBeOpenedIsRebuiltFromTheRecords) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const std::vector<std::uint8_t> clean = testing::file_bytes(dir_ / "POS-R.XXX");
    // Nodes start at odd blocks (5, 7, ...), so a root of 6 points into the middle of one.
    const Case cases[] = {
        {"zeroed header", [](const auto& p) { testing::zero_block(p, 1); }},
        {"key size 200", [](const auto& p) { testing::patch_file(p, 2, {200, 0}); }},
        {"root at an even block", [](const auto& p) { testing::patch_file(p, 0, {6, 0}); }},
        {"cut inside the header", [](const auto& p) { std::filesystem::resize_file(p, 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::resize_file(dir_ / "POS-R.XXX", 0);
        testing::patch_file(dir_ / "POS-R.XXX", 0, clean);
        testing::leave_open(dir_);
        // Done after leave_open, which would otherwise write its flag into the header just zeroed.
        c.damage(dir_ / "POS-R.XXX");
        log_.clear();
        auto kf = open();
        EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{}) << all_log();
        EXPECT_EQ(kf->get_index(1)->key_size(), 22);
        EXPECT_TRUE(logged("data base POS-R: index POS-R.XXX cannot be opened (error 5)")) << all_log();
        // Exactly one such line: the index is rebuilt once, with all 164 keys taken from the
        // records.
        EXPECT_EQ(lines_with("could not open its index: index POS-R.XXX rebuilt from the data file (164 keys)"), 1u) << all_log();
    }
}

}  // namespace
}  // namespace pos::kdb
