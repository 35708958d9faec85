// A key is never answered with a record that does not hold it: cfind on a data base's index
// reads the record its key names and answers "not found" (an exact search) or goes on past it
// (a walk), with a line in the log; alternate keys still answer with their record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/keyeddb/tests/keyed_site_db.h"

namespace pos::kdb {

namespace {

using testing::bytes;
using testing::kSiteData;
using testing::kSiteIndex;
using testing::padded;

class ReadCheck : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = site_.mkdir("pos");
        db_ = testing::make_site_db(dir_, 120);
        kf_ = testing::keyed_files_in(dir_);
        kf_->set_log([this](std::string_view line) { log_.emplace_back(line); });
        int status = 1;
        ASSERT_EQ(kf_->copfd(0, kSiteData, fcb_, &status), 0);
        ASSERT_EQ(kf_->copfx(1, 0, kSiteIndex, &status), 0);
    }

    std::uint16_t number(const char* k) { return db_.numbers[padded(k, 22)]; }

    // Points the key at another record, as a damaged index or a caller's slip leaves it.
    void point(const char* k, std::uint16_t n, std::uint8_t tag = 0) {
        std::uint8_t done = 0;
        ASSERT_EQ(kf_->cmdky(1, bytes(padded(k, 22)), n, tag, &done), 1);
    }

    // An exact search: the record number, or 0 when not found.
    std::uint16_t find(const std::string& k) {
        std::string probe = padded(k, 22);
        std::uint16_t n = 0;
        std::uint8_t tag = 0, found = 0;
        std::uint8_t r = kf_->cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found);
        EXPECT_EQ(r, found);
        return found ? n : 0;
    }

    // The keys a walk visits from the first key forwards (mode 3) or from the last backwards
    // (mode 4).
    std::vector<std::string> walk(int mode) {
        std::vector<std::string> keys;
        std::string key(22, '\0');
        std::uint16_t n = 0;
        std::uint8_t tag = 0, found = 0;
        IndexControlBlock* index = kf_->get_index(1);
        int r = mode == 3 ? index->first(reinterpret_cast<std::uint8_t*>(key.data()), &n, &tag)
                          : kf_->cfind(1, 2, reinterpret_cast<std::uint8_t*>(std::memset(key.data(), 0xFF, 22)), &n, &tag, &found);
        for (; r == 1 && key != std::string(22, '\0'); r = kf_->cfind(1, mode, reinterpret_cast<std::uint8_t*>(key.data()), &n, &tag, &found)) {
            keys.push_back(key);
        }
        if (mode == 4) std::reverse(keys.begin(), keys.end());
        return keys;
    }

    std::vector<std::string> keys_except(const std::vector<std::string>& gone) {
        std::vector<std::string> keys;
        for (const auto& [key, rec] : db_.records) {
            if (std::find(gone.begin(), gone.end(), key) == gone.end()) keys.push_back(key);
        }
        return keys;
    }

    testsupport::TempSiteRoot site_;
    std::filesystem::path dir_;
    testing::SiteDb db_;
    std::unique_ptr<KeyedFiles> kf_;
    char fcb_[12] = {};
    std::vector<std::string> log_;
};

TEST_F(ReadCheck, AnExactSearchNeverAnswersWithARecordThatDoesNotHoldTheKey) {
    // Deleted by the file server: released, its first byte cleared.
    const std::uint16_t cleared = number("17009");
    kf_->cgivr(fcb_, cleared);
    std::uint8_t rec[256], done = 0;
    int status = 1;
    ASSERT_EQ(kf_->crdbk(fcb_, cleared, rec, &status), 0);
    ASSERT_EQ(kf_->cmdky(1, bytes(padded("17009", 22)), cleared, kDeletedTag, &done), 1);
    rec[0] = 0;
    ASSERT_EQ(kf_->cwrbk(fcb_, cleared, rec, &status), 0);
    struct Case {
        const char* key;
        std::uint16_t points_to;
        std::string line;
    };
    const Case cases[] = {
        {"001602", number("001601"),
         "data base POS-R: key \"001602\" names record " + std::to_string(number("001601")) +
             ", which holds key \"001601\": answered not found"},
        {"190041            0002", number("190041            0001"),
         "data base POS-R: key \"190041            0002\" names record " + std::to_string(number("190041            0001")) +
             ", which holds key \"190041            0001\": answered not found"},
        {"17004", cleared, "data base POS-R: key \"17004\" names record " + std::to_string(cleared) + ", which holds no key: answered not found"},
        {"17005", 31001, "data base POS-R: key \"17005\" names record 31001, which cannot be read: answered not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        point(c.key, c.points_to);
        log_.clear();
        EXPECT_EQ(find(c.key), 0);
        EXPECT_EQ(find(c.key), 0);  // asked again: logged once
        EXPECT_EQ(log_, std::vector<std::string>{c.line});
        EXPECT_EQ(kf_->kferr(), kKfOk);
    }
    // The records themselves still answer to their own keys.
    EXPECT_EQ(find("001601"), number("001601"));
    EXPECT_EQ(find("190041            0001"), number("190041            0001"));
}

TEST_F(ReadCheck, WalksGoOnPastAKeyWhoseRecordDoesNotHoldIt) {
    point("17006", number("17007"));
    point("190050            0003", number("001600"));
    const std::vector<std::string> want = keys_except({padded("17006", 22), padded("190050            0003", 22)});
    EXPECT_EQ(walk(3), want);
    EXPECT_EQ(walk(4), want);
    // Mode 2 on such a key lands on the last good key below it.
    std::string probe = padded("17006", 22);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    EXPECT_EQ(kf_->cfind(1, 2, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 1);
    EXPECT_EQ(probe, padded("17005", 22));
    EXPECT_EQ(n, number("17005"));
    // Stepping back past the first key still lands on the all-zero first key.
    std::string first = padded("001600", 22);
    ASSERT_EQ(kf_->cfind(1, 1, reinterpret_cast<std::uint8_t*>(first.data()), &n, &tag, &found), 1);
    EXPECT_EQ(kf_->cfind(1, 4, reinterpret_cast<std::uint8_t*>(first.data()), &n, &tag, &found), 1);
    EXPECT_EQ(first, std::string(22, '\0'));
}

TEST_F(ReadCheck, AlternateKeysAnswerWithTheRecordTheyName) {
    int status = 1;
    // Tag 9: a second item code naming an item's record.
    ASSERT_EQ(kf_->caddk(1, bytes(padded("12ALT", 22)), number("120001037"), 9, &status), 0);
    EXPECT_EQ(find("12ALT"), number("120001037"));
    // An alternate key whose record was given back and cleared names nothing.
    const std::uint16_t item = number("120001111");
    ASSERT_EQ(kf_->caddk(1, bytes(padded("12GONE", 22)), item, 9, &status), 0);
    std::uint8_t rec[256];
    kf_->cgivr(fcb_, item);
    ASSERT_EQ(kf_->crdbk(fcb_, item, rec, &status), 0);
    rec[0] = 0;
    ASSERT_EQ(kf_->cwrbk(fcb_, item, rec, &status), 0);
    log_.clear();
    EXPECT_EQ(find("12GONE"), 0);
    EXPECT_EQ(log_, std::vector<std::string>{"data base POS-R: key \"12GONE\" names record " + std::to_string(item) +
                                             ", which holds no key: answered not found"});
    // A key of a record's own with a tag of the caller's answers as before.
    std::uint16_t n = 0;
    std::uint8_t flag = 0;
    ASSERT_NE(kf_->cgetr(fcb_, &n, &flag), 0);
    ASSERT_EQ(kf_->caddk(1, bytes(padded("12TAGGED", 22)), n, 4, &status), 0);
    ASSERT_EQ(kf_->cwrbk(fcb_, n, bytes(padded(padded("12TAGGED", 22) + "ITEM", 256)), &status), 0);
    EXPECT_EQ(find("12TAGGED"), n);
}

TEST_F(ReadCheck, AnIndexWithoutItsDataFileOpenAnswersFromTheIndexAlone) {
    // The order index and other indexes that are no data base's: nothing to check against.
    int status = 1;
    ASSERT_EQ(kf_->cclfd(fcb_, &status), 0);
    point("001602", 31001);
    EXPECT_EQ(find("001602"), 31001);
    EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace pos::kdb
