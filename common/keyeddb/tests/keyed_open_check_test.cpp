// A data base closed cleanly is checked when it is opened: a healthy one is used as it is, byte
// for byte; a damaged map or index is repaired before anything is read or handed out. And the
// allocator never hands out a record that holds data, whatever the map says.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "common/keyeddb/tests/keyed_site_db.h"

namespace pos::kdb {

namespace {

using testing::bytes;
using testing::padded;

constexpr std::size_t kRecords = 300;

class CheckAtOpen : public testing::SiteDbTest {
protected:
    void SetUp() override { make_db(kRecords); }

    void close(KeyedFiles& kf) {
        int status = 1;
        EXPECT_EQ(kf.cclfx(1, &status), 0);
        EXPECT_EQ(kf.cclfd(fcb_, &status), 0);
    }

    // Adds a record as the file server does (allocate, key, write); its number.
    std::uint16_t add(KeyedFiles& kf, const std::string& key, const std::string& rec) {
        std::uint16_t n = 0;
        std::uint8_t flag = 0, done = 0;
        int status = 1;
        EXPECT_NE(kf.cgetr(fcb_, &n, &flag), 0);
        if (kf.caddk(1, bytes(key), n, 0, &status) != 0) {
            EXPECT_EQ(kf.cmdky(1, bytes(key), n, 0, &done), 1);
        }
        EXPECT_EQ(kf.cwrbk(fcb_, n, bytes(rec), &status), 0);
        return n;
    }

    bool logged_with(const std::string& text) const { return lines_with(text) > 0; }
};

TEST_F(CheckAtOpen, AHealthyDataBaseIsUsedAsItIsByteForByte) {
    // What the file server's writes leave: deletes (record cleared), a record reused, an
    // alternate key, a key moved to a new record (its old record still allocated), a key deleted
    // with its record left as it was, and three levels of nodes.
    {
        auto kf = open();
        for (int i = 0; i < 900; ++i) add(*kf, padded("13" + std::to_string(100000 + i * 7), 22), padded("13" + std::to_string(100000 + i * 7), 256, 'x'));
        std::uint8_t old[256], done = 0;
        int status = 1;
        for (const char* k : {"17004", "120001037", "18005"}) {
            std::string key = padded(k, 22);
            std::uint16_t n = db_.numbers[key];
            kf->cgivr(fcb_, n);
            ASSERT_EQ(kf->crdbk(fcb_, n, old, &status), 0);
            ASSERT_EQ(kf->cmdky(1, bytes(key), n, kDeletedTag, &done), 1);
            if (std::string(k) != "18005") {
                old[0] = 0;
                ASSERT_EQ(kf->cwrbk(fcb_, n, old, &status), 0);
            }
        }
        add(*kf, padded("12REUSED", 22), padded("12REUSED", 256, 'r'));
        ASSERT_EQ(kf->caddk(1, bytes(padded("12ALT", 22)), db_.numbers[padded("001601", 22)], 9, &status), 0);
        add(*kf, padded("001602", 22), padded(padded("001602", 22) + "MOVED", 256));
        close(*kf);
    }
    const std::string data = testsupport::read_file(dir_ / "POS-R"), index = testsupport::read_file(dir_ / "POS-R.XXX");
    for (bool index_first : {false, true}) {
        SCOPED_TRACE(index_first ? "index first" : "data file first");
        log_.clear();
        auto kf = open(index_first);
        EXPECT_EQ(kf->kferr(), kKfOk);
        EXPECT_EQ(kf->repairs(), 0u);
        EXPECT_EQ(all_log(), "");
        close(*kf);
        EXPECT_EQ(testsupport::read_file(dir_ / "POS-R"), data);
        EXPECT_EQ(testsupport::read_file(dir_ / "POS-R.XXX"), index);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "POS-R.before-repair-1"));
    }
}

TEST_F(CheckAtOpen, DamagedMapIsRepairedBeforeNewRecordsAreHandedOut) {
    testing::zero_block(dir_ / "POS-R", 3);
    auto kf = open();
    const std::uint16_t first = db_.numbers[padded("001600", 22)];
    EXPECT_TRUE(logged_with("data base POS-R: check at open: key \"001600\" names record " + std::to_string(first) +
                            ", which is free in the allocation map"))
        << all_log();
    EXPECT_TRUE(logged_with("data base POS-R failed its check at open: index POS-R.XXX rebuilt from the data file (300 keys)"))
        << all_log();
    EXPECT_TRUE(std::filesystem::exists(dir_ / "POS-R.before-repair-1"));
    EXPECT_EQ(kf->repairs(), 1u);
    std::set<std::uint16_t> old_numbers;
    for (const auto& [key, n] : db_.numbers) old_numbers.insert(n);
    for (int i = 0; i < 20; ++i) {
        std::string key = padded("12NEW" + std::to_string(i), 22);
        std::uint16_t n = add(*kf, key, padded(key + "NEW RECORD", 256));
        EXPECT_FALSE(old_numbers.count(n)) << "record " << n << " was live";
        db_.records[key] = padded(key + "NEW RECORD", 256);
    }
    EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{});
}

// The index's nodes as the layout gives them: 22-byte keys, entries of 25 bytes from byte 6.
struct IndexFile {
    explicit IndexFile(const std::filesystem::path& p) : path(p), bytes(testing::file_bytes(p)) {}
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); }
    std::size_t node(std::uint16_t block) const { return (block - 1u) * 128u; }
    std::uint16_t root() const { return u16(0); }
    std::size_t entry(std::uint16_t block, int i) const { return node(block) + 6 + (i - 1) * 25u; }
    std::uint16_t child(std::uint16_t block, int i) const { return u16(entry(block, i) + 23); }
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
};

TEST_F(CheckAtOpen, DamagedIndexIsRepairedAndEveryKeyCanBeReadAndWrittenAgain) {
    const std::vector<std::uint8_t> clean = testing::file_bytes(dir_ / "POS-R.XXX");
    struct Case {
        const char* what;
        std::function<void(const IndexFile&)> damage;
        const char* finding;
    };
    const Case cases[] = {
        {"cut to half its length",
         [](const IndexFile& x) { std::filesystem::resize_file(x.path, x.bytes.size() / 2 / 256 * 256); }, ""},
        {"a leaf's entry count too high",
         [](const IndexFile& x) {
             std::uint16_t leaf = x.child(x.child(x.root(), 2), 2);
             testing::patch_file(x.path, x.node(leaf) + 5, {0xFF});
         },
         "is not shaped as a node"},
        {"an interior key moved up, hiding keys below it",
         [](const IndexFile& x) {
             // The root's second key becomes the second key of the leftmost leaf below it.
             std::uint16_t node = x.child(x.root(), 2);
             while (x.bytes[x.node(node)] != 0xFF) node = x.child(node, 1);
             std::vector<std::uint8_t> key(x.bytes.begin() + x.entry(node, 2), x.bytes.begin() + x.entry(node, 2) + 22);
             testing::patch_file(x.path, x.entry(x.root(), 2), key);
         },
         "holds a key outside its parent's range"},
        {"a leaf's next link lost",
         [](const IndexFile& x) {
             std::uint16_t leaf = x.child(x.child(x.root(), 1), 1);
             testing::patch_file(x.path, x.node(leaf) + 1, {0, 0});
         },
         "is not chained to the leaf before it"},
        {"key size 20 in the header", [](const IndexFile& x) { testing::patch_file(x.path, 2, {20}); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::resize_file(dir_ / "POS-R.XXX", 0);
        testing::patch_file(dir_ / "POS-R.XXX", 0, clean);
        c.damage(IndexFile(dir_ / "POS-R.XXX"));
        log_.clear();
        auto kf = open();
        EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{}) << all_log();
        EXPECT_TRUE(logged_with(c.finding)) << all_log();
        EXPECT_EQ(kf->repairs(), 1u) << all_log();
        // A record written again through its key is read back.
        const std::string key = padded("190045            0003", 22);
        std::string probe = key;
        std::uint16_t n = 0;
        std::uint8_t tag = 0, found = 0;
        ASSERT_EQ(kf->cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 1);
        int status = 1;
        const std::string again = padded(key + "WRITTEN AGAIN", 256);
        ASSERT_EQ(kf->cwrbk(fcb_, n, bytes(again), &status), 0);
        db_.records[key] = again;
        EXPECT_EQ(testing::lost_records(*kf, fcb_, db_), std::vector<std::string>{});
        close(*kf);
        // Closed after the repair, the data base opens without another.
        log_.clear();
        auto kf2 = open();
        EXPECT_EQ(kf2->repairs(), 0u) << all_log();
        close(*kf2);
    }
}

TEST_F(CheckAtOpen, AllocatorNeverHandsOutARecordThatHoldsData) {
    auto kf = open();
    ASSERT_EQ(kf->repairs(), 0u);
    int status = 1;
    std::uint8_t done = 0, rec[256];
    auto number = [&](const char* k) { return db_.numbers[padded(k, 22)]; };
    // The map says free; what each record holds decides.
    struct Case {
        const char* what;
        std::uint16_t n;
        bool handed_out;
    };
    std::vector<Case> cases;
    cases.push_back({"a live record", number("001601"), false});
    cases.push_back({"another live record", number("190042            0003"), false});
    // Its key moved to a new record holding it: the old one is an older copy.
    const std::uint16_t moved_from = number("17007");
    const std::uint16_t moved_to = add(*kf, padded("17007", 22), padded(padded("17007", 22) + "NEW", 256));
    ASSERT_NE(moved_to, moved_from);
    cases.push_back({"the older copy of a moved key", moved_from, true});
    // Deleted by the file server: the first byte cleared.
    kf->cgivr(fcb_, number("17005"));
    ASSERT_EQ(kf->cmdky(1, bytes(padded("17005", 22)), number("17005"), kDeletedTag, &done), 1);
    ASSERT_EQ(kf->crdbk(fcb_, number("17005"), rec, &status), 0);
    rec[0] = 0;
    ASSERT_EQ(kf->cwrbk(fcb_, number("17005"), rec, &status), 0);
    cases.push_back({"a record cleared by its delete", number("17005"), true});
    // Deleted by marking its key only, the record left as it was.
    ASSERT_EQ(kf->cmdky(1, bytes(padded("17006", 22)), number("17006"), kDeletedTag, &done), 1);
    cases.push_back({"a record whose key was deleted", number("17006"), true});
    // Its key moved to a record that does not hold it: this one is still the key's record.
    ASSERT_EQ(kf->cmdky(1, bytes(padded("17008", 22)), number("001600"), 0, &done), 1);
    cases.push_back({"a record whose key names another record", number("17008"), false});
    // A record holding a key the index lacks.
    std::string lone = padded("17LONE", 256);
    ASSERT_EQ(kf->cwrbk(fcb_, number("17009"), bytes(lone), &status), 0);
    cases.push_back({"a record holding a key the index lacks", number("17009"), false});

    for (const Case& c : cases) kf->csmap(fcb_, c.n, 0);
    std::set<std::uint16_t> handed;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::uint16_t n = 0;
        std::uint8_t flag = 0;
        ASSERT_NE(kf->cgetr(fcb_, &n, &flag), 0);
        handed.insert(n);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(handed.count(c.n), c.handed_out ? 1u : 0u) << "record " << c.n;
        std::uint8_t allocated = 0;
        kf->cckrc(fcb_, c.n, &allocated);
        EXPECT_EQ(allocated, 1);
    }
    EXPECT_TRUE(logged_with("data base POS-R: record " + std::to_string(number("001601")) +
                            " is free in the allocation map but holds key \"001601\": kept and marked in use"))
        << all_log();
    EXPECT_TRUE(logged_with("record " + std::to_string(number("17009")) + " is free in the allocation map but holds key \"17LONE\""))
        << all_log();
}

}  // namespace
}  // namespace pos::kdb
