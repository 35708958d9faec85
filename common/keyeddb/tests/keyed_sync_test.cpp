// csync: every file written since its last sync is synced once, the writes of all of them started
// on their way before the first sync, and nothing written before csync returns is left unsynced.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/keyeddb/tests/keyed_workload.h"
#include "platform/testsupport/forwarding_file.h"

namespace pos::kdb {

namespace {

// The real file system, its files noting the writes not yet synced, the thread of each sync, and
// the order of the syncs and the starts of their writes; their syncs may run on any thread, as
// the real files' do.
class SyncNotingFileSystem : public platform::FileSystem {
  public:
    struct Sync {
        std::string name;
        std::thread::id thread;
    };

    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& path, platform::OpenMode mode,
                                               unsigned perms = 0644) override {
        auto base = platform::default_fs().open(path, mode, perms);
        return base ? std::make_unique<File>(*this, path.filename().string(), std::move(base)) : nullptr;
    }
    bool exists(const std::filesystem::path& path) override { return platform::default_fs().exists(path); }
    bool remove(const std::filesystem::path& path) override { return platform::default_fs().remove(path); }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return platform::default_fs().rename(from, to);
    }

    // The syncs since the last call.
    std::vector<Sync> take_syncs() {
        std::lock_guard lock(mu_);
        return std::exchange(syncs_, {});
    }
    // "start NAME" and "sync NAME" in the order they came, since the last call.
    std::vector<std::string> take_steps() {
        std::lock_guard lock(mu_);
        return std::exchange(steps_, {});
    }
    // Files holding writes that were not synced.
    std::vector<std::string> unsynced() {
        std::lock_guard lock(mu_);
        return {unsynced_.begin(), unsynced_.end()};
    }
    void fail_syncs(bool on) {
        std::lock_guard lock(mu_);
        fail_ = on;
    }

  private:
    class File : public testsupport::ForwardingFile {
      public:
        File(SyncNotingFileSystem& fs, std::string name, std::unique_ptr<platform::RandomFile> base)
            : ForwardingFile(std::move(base)), fs_(fs), name_(std::move(name)) {}
        bool write_at(std::uint64_t o, const void* b, std::size_t n) override {
            std::lock_guard lock(fs_.mu_);
            fs_.unsynced_.insert(name_);
            return ForwardingFile::write_at(o, b, n);
        }
        bool sync() override {
            std::lock_guard lock(fs_.mu_);
            fs_.syncs_.push_back({name_, std::this_thread::get_id()});
            fs_.steps_.push_back("sync " + name_);
            if (fs_.fail_ || !ForwardingFile::sync()) return false;
            fs_.unsynced_.erase(name_);
            return true;
        }
        bool sync_on_any_thread() const override { return true; }
        void start_sync() override {
            std::lock_guard lock(fs_.mu_);
            fs_.steps_.push_back("start " + name_);
            ForwardingFile::start_sync();
        }

      private:
        SyncNotingFileSystem& fs_;
        std::string name_;
    };

    std::mutex mu_;
    std::vector<Sync> syncs_;
    std::vector<std::string> steps_;
    std::set<std::string> unsynced_;
    bool fail_ = false;
};

std::vector<std::string> names_of(const std::vector<SyncNotingFileSystem::Sync>& syncs) {
    std::vector<std::string> names;
    for (const auto& s : syncs) names.push_back(s.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(KeyedSync, CsyncStartsTheWritesOfEveryWrittenFileThenSyncsEachOnce) {
    using testing::kDataName;
    using testing::kIndexName;
    testsupport::TempSiteRoot site;
    SyncNotingFileSystem fs;
    auto kf = testing::keyed_files_in(site.path(), fs);
    char fcb[12];
    int status = 1;
    ASSERT_EQ(kf->ccrfd(0, kDataName, 1000, 0, &status), 0);
    ASSERT_EQ(IndexControlBlock::create(kf->env(), site.path() / "POS-R.XXX", 22, 10, 1000), 1);
    ASSERT_EQ(kf->copfd(0, kDataName, fcb, &status), 0);
    ASSERT_EQ(kf->copfx(1, 0, kIndexName, &status), 0);
    fs.take_syncs();
    fs.take_steps();

    // Adds (a record and its key, then more keys than a node holds: the index splits).
    for (std::uint32_t id = 1; id <= 30; ++id) {
        SCOPED_TRACE("add " + std::to_string(id));
        ASSERT_TRUE(testing::db_add(*kf, fcb, id, 1));
        ASSERT_EQ(kf->csync(&status), 0);
        EXPECT_TRUE(fs.unsynced().empty());
        auto syncs = fs.take_syncs();
        EXPECT_EQ(names_of(syncs), (std::vector<std::string>{"POS-R", "POS-R.XXX"}));
        // Both files' writes go out together before the first sync: the second sync finds its
        // writes done and flushes nothing new.
        auto steps = fs.take_steps();
        ASSERT_EQ(steps.size(), 4u);
        std::sort(steps.begin(), steps.begin() + 2);
        EXPECT_EQ(steps[0], "start POS-R");
        EXPECT_EQ(steps[1], "start POS-R.XXX");
        EXPECT_EQ(steps[2].substr(0, 5), "sync ");
        EXPECT_EQ(steps[3].substr(0, 5), "sync ");
    }
    // A rewrite in place touches the data file alone; with nothing written nothing is synced.
    ASSERT_TRUE(testing::db_rewrite(*kf, fcb, testing::db_find(*kf, 7), 7, 2));
    ASSERT_EQ(kf->csync(&status), 0);
    EXPECT_EQ(names_of(fs.take_syncs()), std::vector<std::string>{"POS-R"});
    ASSERT_EQ(kf->csync(&status), 0);
    EXPECT_TRUE(fs.take_syncs().empty());

    // A failed sync is reported, and the next csync syncs every file written since again.
    ASSERT_TRUE(testing::db_add(*kf, fcb, 31, 1));
    fs.fail_syncs(true);
    EXPECT_EQ(kf->csync(&status), 1);
    EXPECT_EQ(status, 1);
    fs.take_syncs();
    fs.fail_syncs(false);
    ASSERT_EQ(kf->csync(&status), 0);
    EXPECT_EQ(names_of(fs.take_syncs()), (std::vector<std::string>{"POS-R", "POS-R.XXX"}));
    EXPECT_TRUE(fs.unsynced().empty());

    ASSERT_EQ(kf->cclfx(1, &status), 0);
    ASSERT_EQ(kf->cclfd(fcb, &status), 0);
    auto again = testing::keyed_files_in(site.path());
    ASSERT_EQ(again->copfd(0, kDataName, fcb, &status), 0);
    ASSERT_EQ(again->copfx(1, 0, kIndexName, &status), 0);
    EXPECT_EQ(again->repairs(), 0u);
    auto seen = testing::read_data_base(*again, fcb);
    EXPECT_EQ(seen.size(), 31u);
    EXPECT_EQ(seen[7], 2u);
}

}  // namespace

}  // namespace pos::kdb
