#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/testsupport/temp_site.h"

namespace pos::platform {
namespace {

// A file that notes the threads its syncs ran on.
class ThreadNotingFile : public RandomFile {
  public:
    ThreadNotingFile(bool any_thread, bool fails) : any_thread_(any_thread), fails_(fails) {}
    long read_at(std::uint64_t, void*, std::size_t) override { return 0; }
    bool write_at(std::uint64_t, const void*, std::size_t) override { return true; }
    long long size() override { return 0; }
    bool truncate(std::uint64_t) override { return true; }
    bool sync() override {
        std::lock_guard lock(mu_);
        threads_.push_back(std::this_thread::get_id());
        return !fails_;
    }
    bool sync_on_any_thread() const override { return any_thread_; }

    std::vector<std::thread::id> threads() {
        std::lock_guard lock(mu_);
        return threads_;
    }

  private:
    bool any_thread_, fails_;
    std::mutex mu_;
    std::vector<std::thread::id> threads_;
};

TEST(SyncFiles, SyncsEveryFileOnceTheOthersBesideTheCallersOwn) {
    struct Case {
        const char* what;
        int failing;  // the file whose sync fails, -1 none
        bool ok;
    };
    for (const Case& c : {Case{"all succeed", -1, true}, Case{"a helper's sync fails", 2, false},
                          Case{"a caller-only file fails", 3, false}}) {
        SCOPED_TRACE(c.what);
        // Three files whose syncs may run on any thread, one that keeps to the caller's.
        ThreadNotingFile a(true, c.failing == 0), b(true, c.failing == 1), d(true, c.failing == 2),
            own(false, c.failing == 3);
        RandomFile* files[] = {&a, &b, &d, &own};
        EXPECT_EQ(sync_files(files), c.ok);
        const auto caller = std::this_thread::get_id();
        int on_caller = 0;
        for (ThreadNotingFile* f : {&a, &b, &d}) {
            ASSERT_EQ(f->threads().size(), 1u);
            on_caller += f->threads()[0] == caller;
        }
        // One runs on the calling thread, the other two at the same time on helper threads.
        EXPECT_EQ(on_caller, 1);
        ASSERT_EQ(own.threads().size(), 1u);
        EXPECT_EQ(own.threads()[0], caller);
    }
}

// Jobs of any kind beside the caller's own (the file server's batch syncs): each runs once, the
// caller's on its thread and the others on helper threads, and any failure makes the whole false.
TEST(SyncFiles, RunBesideRunsEachJobOnceAndSaysWhetherAllSucceeded) {
    for (int failing = -1; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        std::mutex mu;
        std::vector<std::pair<int, std::thread::id>> ran;
        auto job = [&](int n) {
            return [&, n] {
                std::lock_guard lock(mu);
                ran.emplace_back(n, std::this_thread::get_id());
                return n != failing;
            };
        };
        EXPECT_EQ(run_beside(job(0), {job(1), job(2)}), failing < 0);
        ASSERT_EQ(ran.size(), 3u);
        std::sort(ran.begin(), ran.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto caller = std::this_thread::get_id();
        EXPECT_EQ(ran[0].second, caller);
        EXPECT_NE(ran[1].second, caller);
        EXPECT_NE(ran[2].second, caller);
    }
    bool alone = false;
    EXPECT_TRUE(run_beside([&] { return alone = true; }, {}));
    EXPECT_TRUE(alone);
}

// A process made by fork() has none of its parent's helper threads: it starts its own.
TEST(SyncFiles, AForkedChildSyncsThroughHelpersOfItsOwn) {
    ThreadNotingFile a(true, false), b(true, false);
    RandomFile* files[] = {&a, &b};
    ASSERT_TRUE(sync_files(files));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ThreadNotingFile c(true, false), d(true, false);
        RandomFile* more[] = {&c, &d};
        const bool ok = sync_files(more) && c.threads().size() == 1 && d.threads().size() == 1 &&
                        c.threads()[0] != d.threads()[0];
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SyncFiles, RealFilesAndNoneAtAll) {
    testsupport::TempSiteRoot site;
    std::vector<std::unique_ptr<RandomFile>> open;
    std::vector<RandomFile*> files;
    for (const char* name : {"one.dat", "two.dat", "three.dat"}) {
        open.push_back(default_fs().open(site.path() / name, OpenMode::kCreate));
        ASSERT_TRUE(open.back());
        ASSERT_TRUE(open.back()->write_at(0, name, 3));
        EXPECT_TRUE(open.back()->sync_on_any_thread());
        files.push_back(open.back().get());
    }
    EXPECT_TRUE(sync_files(files));
    EXPECT_TRUE(sync_files({}));
    EXPECT_EQ(site.read("two.dat"), "two");
}

}  // namespace
}  // namespace pos::platform
