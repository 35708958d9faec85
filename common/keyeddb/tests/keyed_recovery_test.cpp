// The repair after an unclean stop, case by case. The files are copied while the writer still
// has them open (both open flags set), which is what a stop at that moment leaves; the copies
// are then opened as the file server opens them after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/keyeddb/tests/keyed_workload.h"

namespace pos::kdb {

namespace {

using testing::bytes;
using testing::db_add;
using testing::db_find;
using testing::key_of;
using testing::kDataName;
using testing::kIndexName;
using testing::record_of;

class KeyedRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        live_ = site_.mkdir("live");
        copy_ = site_.mkdir("copy");
        kf_ = testing::keyed_files_in(live_);
        int status = 1;
        ASSERT_EQ(kf_->ccrfd(0, kDataName, 500, 0, &status), 0);
        ASSERT_EQ(IndexControlBlock::create(kf_->env(), live_ / "POS-R.XXX", 22, 10, 500), 1);
        ASSERT_EQ(kf_->copfd(0, kDataName, fcb_, &status), 0);
        ASSERT_EQ(kf_->copfx(1, 0, kIndexName, &status), 0);
        for (std::uint32_t id = 1; id <= 40; ++id) ASSERT_TRUE(db_add(*kf_, fcb_, id, 1));
    }

    // Copies the files as they are now and opens the copies (data file first, as the file server
    // does, unless `index_first`).
    std::unique_ptr<KeyedFiles> stop_and_restart(bool index_first = false) {
        for (const char* f : {"POS-R", "POS-R.XXX"}) {
            std::filesystem::copy_file(live_ / f, copy_ / f, std::filesystem::copy_options::overwrite_existing);
        }
        auto kf = testing::keyed_files_in(copy_);
        kf->set_log([this](std::string_view line) { log_.emplace_back(line); });
        int status = 1;
        if (index_first) {
            EXPECT_EQ(kf->copfx(1, 0, kIndexName, &status), 0);
            EXPECT_TRUE(log_.empty() || log_.back().find("rebuilt from the data file") == std::string::npos);
        }
        EXPECT_EQ(kf->copfd(0, kDataName, fcb_copy_, &status), 0);
        EXPECT_EQ(kf->copfx(1, 0, kIndexName, &status), 0);
        EXPECT_FALSE(log_.empty());
        if (!log_.empty()) {
            EXPECT_NE(log_.back().find("was not closed"), std::string::npos) << log_.back();
        }
        return kf;
    }

    std::map<std::uint32_t, std::uint32_t> all_versions(std::uint32_t except = 0, std::uint32_t version = 0) {
        std::map<std::uint32_t, std::uint32_t> m;
        for (std::uint32_t id = 1; id <= 40; ++id) m[id] = 1;
        if (except) {
            if (version) {
                m[except] = version;
            } else {
                m.erase(except);
            }
        }
        return m;
    }

    bool allocated(KeyedFiles& kf, std::uint16_t n) {
        std::uint8_t a = 0;
        kf.cckrc(fcb_copy_, n, &a);
        return a == 1;
    }

    std::uint8_t first_byte(KeyedFiles& kf, std::uint16_t n) {
        std::uint8_t rec[256];
        int status = 1;
        EXPECT_EQ(kf.crdbk(fcb_copy_, n, rec, &status), 0);
        return rec[0];
    }

    testsupport::TempSiteRoot site_;
    std::filesystem::path live_, copy_;
    std::unique_ptr<KeyedFiles> kf_;
    char fcb_[12] = {};
    char fcb_copy_[12] = {};
    std::vector<std::string> log_;
};

TEST_F(KeyedRecovery, StopBetweenOperationsLosesNothing) {
    auto kf = stop_and_restart();
    EXPECT_EQ(testing::read_data_base(*kf, fcb_copy_), all_versions());
    // The repaired files close cleanly and open without another repair.
    int status = 1;
    ASSERT_EQ(kf->cclfx(1, &status), 0);
    ASSERT_EQ(kf->cclfd(fcb_copy_, &status), 0);
    log_.clear();
    ASSERT_EQ(kf->copfd(0, kDataName, fcb_copy_, &status), 0);
    ASSERT_EQ(kf->copfx(1, 0, kIndexName, &status), 0);
    EXPECT_EQ(kf->kferr(), kKfOk);
    EXPECT_TRUE(log_.empty());
}

TEST_F(KeyedRecovery, OpeningTheIndexFirstRepairsWhenTheDataFileFollows) {
    auto kf = stop_and_restart(true);
    EXPECT_EQ(testing::read_data_base(*kf, fcb_copy_), all_versions());
}

TEST_F(KeyedRecovery, AddCutShortBeforeItsRecordIsWrittenIsUndone) {
    std::uint16_t n = 0;
    std::uint8_t flag;
    int status = 1;
    ASSERT_NE(kf_->cgetr(fcb_, &n, &flag), 0);
    ASSERT_EQ(kf_->caddk(1, bytes(key_of(77)), n, 0, &status), 0);
    auto kf = stop_and_restart();
    EXPECT_EQ(testing::read_data_base(*kf, fcb_copy_), all_versions());
    EXPECT_FALSE(allocated(*kf, n));
}

TEST_F(KeyedRecovery, RecordTakenButNeverKeyedIsReleased) {
    std::uint16_t n = 0;
    std::uint8_t flag;
    ASSERT_NE(kf_->cgetr(fcb_, &n, &flag), 0);
    auto kf = stop_and_restart();
    EXPECT_EQ(testing::read_data_base(*kf, fcb_copy_), all_versions());
    EXPECT_FALSE(allocated(*kf, n));
    // The released record is handed out again.
    std::uint16_t again = 0;
    EXPECT_EQ(kf->cgetr(fcb_copy_, &again, &flag), n);
}

TEST_F(KeyedRecovery, KeyPointedToARecordNotYetWrittenKeepsItsOldRecord) {
    std::uint16_t old_n = db_find(*kf_, 7), n = 0;
    std::uint8_t flag, done;
    ASSERT_NE(kf_->cgetr(fcb_, &n, &flag), 0);
    ASSERT_EQ(kf_->cmdky(1, bytes(key_of(7)), n, 0, &done), 1);
    auto kf = stop_and_restart();
    EXPECT_EQ(testing::read_data_base(*kf, fcb_copy_), all_versions());
    EXPECT_EQ(db_find(*kf, 7), old_n);
    EXPECT_FALSE(allocated(*kf, n));
}

TEST_F(KeyedRecovery, RecordLeftBehindByAKeyPointedElsewhereIsReleased) {
    // The item routine's way: a new record for a present key, the key pointed to it.
    std::uint16_t old_n = db_find(*kf_, 7);
    ASSERT_TRUE(db_add(*kf_, fcb_, 7, 2));
    std::uint16_t n = db_find(*kf_, 7);
    ASSERT_NE(n, old_n);
    auto kf = stop_and_restart();
    EXPECT_EQ(testing::read_data_base(*kf, fcb_copy_), all_versions(7, 2));
    EXPECT_EQ(db_find(*kf, 7), n);
    EXPECT_FALSE(allocated(*kf, old_n));
    EXPECT_EQ(first_byte(*kf, old_n), 0);
}

TEST_F(KeyedRecovery, DeleteCutShortAfterTheRecordIsReleasedKeepsTheRecord) {
    // Free in the map, live in the index and holding its key: the same as a damaged map page
    // leaves it, so the record is kept and the conflict logged (the delete was never answered).
    std::uint16_t n = db_find(*kf_, 9);
    kf_->cgivr(fcb_, n);
    auto kf = stop_and_restart();
    EXPECT_EQ(testing::read_data_base(*kf, fcb_copy_), all_versions());
    EXPECT_TRUE(allocated(*kf, n));
    std::string want = "data base POS-R: record " + std::to_string(n) + " holds key \"1200000009\" and was free in the allocation map: kept";
    EXPECT_NE(std::find(log_.begin(), log_.end(), want), log_.end()) << want;
}

TEST_F(KeyedRecovery, DeletedKeyDoesNotComeBackFromItsReusedRecord) {
    // A delete that marks the key but leaves the record's contents; the record is taken again
    // for a new key, whose contents never arrive.
    std::uint16_t n = db_find(*kf_, 11);
    std::uint8_t done, flag;
    kf_->cgivr(fcb_, n);
    ASSERT_EQ(kf_->cmdky(1, bytes(key_of(11)), n, kDeletedTag, &done), 1);
    std::uint16_t again = 0;
    ASSERT_EQ(kf_->cgetr(fcb_, &again, &flag), n);
    auto kf = stop_and_restart();
    EXPECT_EQ(testing::read_data_base(*kf, fcb_copy_), all_versions(11, 0));
    EXPECT_FALSE(allocated(*kf, n));
}

TEST_F(KeyedRecovery, AlternateKeysStayAndStaleKeysGo) {
    // Tag 9: a second key naming an item's record (the file server's alternate item code).
    std::uint16_t n5 = db_find(*kf_, 5), n6 = db_find(*kf_, 6);
    int status = 1;
    std::string alternate = testing::padded("12ALT", 22);
    ASSERT_EQ(kf_->caddk(1, bytes(alternate), n5, 9, &status), 0);
    // A tag-0 key whose record holds another key: left by a delete cut short before its mark.
    std::string stale = testing::padded("12STALE", 22);
    ASSERT_EQ(kf_->caddk(1, bytes(stale), n6, 0, &status), 0);
    auto kf = stop_and_restart();
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    std::string probe = alternate;
    EXPECT_EQ(kf->cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 1);
    EXPECT_EQ(n, n5);
    EXPECT_EQ(tag, 9);
    probe = stale;
    EXPECT_EQ(kf->cfind(1, 1, reinterpret_cast<std::uint8_t*>(probe.data()), &n, &tag, &found), 0);
    EXPECT_EQ(db_find(*kf, 6), n6);
}

TEST_F(KeyedRecovery, LostIndexIsRebuiltFromTheRecordsAlone) {
    std::uint16_t n12 = db_find(*kf_, 12);
    auto kf0 = stop_and_restart();  // only to have the copies; replace the index by an empty one
    kf0.reset();
    std::filesystem::remove(copy_ / "POS-R.XXX");
    KfEnv env;
    ASSERT_EQ(IndexControlBlock::create(env, copy_ / "POS-R.XXX", 22, 10, 500), 1);
    IndexControlBlock* empty = opfile(env, copy_ / "POS-R.XXX");
    ASSERT_NE(empty, nullptr);
    empty->abandon();  // its flag stays set
    delete empty;
    // Mark the data file as not closed either.
    {
        auto f = platform::default_fs().open(copy_ / "POS-R", platform::OpenMode::kReadWrite);
        std::uint8_t one[2] = {1, 0};
        ASSERT_TRUE(f->write_at(8, one, 2));
    }
    auto kf = testing::keyed_files_in(copy_);
    int status = 1;
    ASSERT_EQ(kf->copfd(0, kDataName, fcb_copy_, &status), 0);
    ASSERT_EQ(kf->copfx(1, 0, kIndexName, &status), 0);
    EXPECT_EQ(testing::read_data_base(*kf, fcb_copy_), all_versions());
    EXPECT_EQ(db_find(*kf, 12), n12);
}

}  // namespace
}  // namespace pos::kdb
