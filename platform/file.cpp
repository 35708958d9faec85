/*
 * Implements file access over POSIX calls, the syncing of several files side by side, and the
 * replacement of a whole file through a temporary one. PosixFileSystem opens descriptors and hands
 * each to a PosixFile, which closes it on destruction. sync_files keeps one sync on the calling
 * thread and passes the others through run_beside to SyncHelpers, whose threads take jobs from one
 * queue under one mutex. write_file_atomic depends on its order: write, sync, close, rename.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace pos::platform {
namespace {

class PosixFile : public RandomFile {
  public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { ::close(fd_); }

    // pread takes the offset as an argument, so calls share no file position. A count below n
    // means the end of the file was reached; an error gives -1 even when some bytes were already
    // read.
    long read_at(std::uint64_t offset, void* buf, std::size_t n) override {
        std::size_t done = 0;
        while (done < n) {
            ssize_t r =
                ::pread(fd_, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(offset + done));
            if (r < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            if (r == 0) break;
            done += static_cast<std::size_t>(r);
        }
        return static_cast<long>(done);
    }

    bool write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
        std::size_t done = 0;
        // pwrite may take only part of the bytes, so the loop goes on from `done`. On false, an
        // earlier part may already be in the file.
        while (done < n) {
            ssize_t r = ::pwrite(fd_, static_cast<const char*>(buf) + done, n - done,
                                 static_cast<off_t>(offset + done));
            if (r < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += static_cast<std::size_t>(r);
        }
        return true;
    }

    long long size() override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return -1;
        return st.st_size;
    }

    bool truncate(std::uint64_t size) override { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

    bool sync() override { return ::fdatasync(fd_) == 0; }
    bool sync_on_any_thread() const override { return true; }
    // Length 0 means up to the end of the file. This starts the writing of dirty pages without
    // waiting for it, so it does not replace sync().
    void start_sync() override { ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE); }

  private:
    int fd_;
};

// A rename changes the folder's entries, which need an fsync of the folder itself to last through
// a power loss. A bare name such as "a.dat" has an empty parent, hence ".".
bool sync_folder_of(const std::filesystem::path& path) {
    auto dir = path.parent_path();
    if (dir.empty()) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

class PosixFileSystem : public FileSystem {
  public:
    std::unique_ptr<RandomFile> open(const std::filesystem::path& path, OpenMode mode,
                                     unsigned perms) override {
        int flags = O_CLOEXEC;
        switch (mode) {
            case OpenMode::kRead:
                flags |= O_RDONLY;
                break;
            case OpenMode::kReadWrite:
                flags |= O_RDWR;
                break;
            case OpenMode::kCreate:
                // Without O_TRUNC an existing file keeps its contents.
                flags |= O_RDWR | O_CREAT;
                break;
            case OpenMode::kCreateTrunc:
                flags |= O_RDWR | O_CREAT | O_TRUNC;
                break;
        }
        int fd = ::open(path.c_str(), flags, perms);
        if (fd < 0) return nullptr;
        return std::make_unique<PosixFile>(fd);
    }
    bool exists(const std::filesystem::path& path) override { return ::access(path.c_str(), F_OK) == 0; }
    bool remove(const std::filesystem::path& path) override { return ::unlink(path.c_str()) == 0; }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) return false;
        // The return value speaks for the rename alone, not for this sync.
        sync_folder_of(to);
        return true;
    }
    bool rename_unsynced(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
};

// Threads that run syncs for sync_files, kept for the life of the process and started as calls
// need them. When a thread cannot be started the caller runs the queued syncs itself.
class SyncHelpers {
  public:
    // Lives on the stack of run(); `left` counts its queued jobs not yet finished, and both fields
    // are used under mu_.
    struct Batch {
        std::size_t left = 0;
        bool ok = true;
    };
    // Both pointers are borrowed from the run() call that queued the job, and stay valid because
    // run() waits for its batch to finish.
    struct Job {
        const std::function<bool()>* work;
        Batch* batch;
    };

    explicit SyncHelpers(SyncHelpers* before) : before_(before) {}

    // Runs `first` on the calling thread and the `others` beside it; returns once all are done.
    bool run(const std::function<bool()>& first, const std::vector<std::function<bool()>>& others) {
        Batch batch;
        bool threads_enough = false;
        {
            std::lock_guard lock(mu_);
            batch.left = others.size();
            for (const auto& work : others) queue_.push_back({&work, &batch});
            threads_enough = start_threads(others.size());
        }
        work_.notify_all();
        const bool first_ok = first();
        std::unique_lock lock(mu_);
        // With too few threads the caller empties the queue itself, including jobs of other calls;
        // if no helper had started, the wait below would never end.
        while (!threads_enough && !queue_.empty()) {
            Job job = queue_.front();
            queue_.pop_front();
            do_job(job, lock);
        }
        done_.wait(lock, [&] { return batch.left == 0; });
        return first_ok && batch.ok;
    }

  private:
    // True when `wanted` threads (or the most kept) serve the queue.
    bool start_threads(std::size_t wanted) {
        constexpr std::size_t kMostThreads = 8;
        // Runs with mu_ held by run(). A request for 12 ends at 8 threads, and the remaining jobs
        // wait in the queue. threads_ rises only after a successful start, so a later call tries
        // again.
        for (wanted = std::min(wanted, kMostThreads); threads_ < wanted; ++threads_) {
            try {
                std::thread([this] { serve(); }).detach();
            } catch (const std::system_error&) {
                return false;
            }
        }
        return true;
    }

    void serve() {
        std::unique_lock lock(mu_);
        for (;;) {
            work_.wait(lock, [&] { return !queue_.empty(); });
            Job job = queue_.front();
            queue_.pop_front();
            do_job(job, lock);
        }
    }

    // Runs one job with the lock released.
    void do_job(const Job& job, std::unique_lock<std::mutex>& lock) {
        // Released so that syncs can overlap. The batch is touched only once the lock is held
        // again, since run() may return and end it as soon as `left` is 0 and the lock is free.
        lock.unlock();
        const bool ok = (*job.work)();
        lock.lock();
        if (!ok) job.batch->ok = false;
        // Callers with different batches wait on done_, so all are woken and each checks its own
        // count.
        if (--job.batch->left == 0) done_.notify_all();
    }

    std::mutex mu_;
    std::condition_variable work_, done_;
    std::deque<Job> queue_;
    std::size_t threads_ = 0;
    [[maybe_unused]] SyncHelpers* before_;  // a parent's helpers, still referenced so that they count as kept
};

// The helpers of this process. A process made by fork() has none of its parent's threads: it
// starts its own. Helpers are never destroyed (their threads wait for work until the exit).
SyncHelpers& sync_helpers() {
    static std::mutex mu;
    static SyncHelpers* helpers = nullptr;
    static pid_t owner = 0;
    std::lock_guard lock(mu);
    if (!helpers || owner != ::getpid()) {
        helpers = new SyncHelpers(helpers);
        owner = ::getpid();
    }
    return *helpers;
}

}  // namespace

bool run_beside(const std::function<bool()>& here, const std::vector<std::function<bool()>>& beside) {
    if (beside.empty()) return here();
    return sync_helpers().run(here, beside);
}

bool sync_files(std::span<RandomFile* const> files) {
    bool ok = true;
    RandomFile* first = nullptr;
    std::vector<std::function<bool()>> others;
    for (RandomFile* f : files) {
        if (!f->sync_on_any_thread()) {
            // sync() stands before `ok` so that this file is synced even after an earlier one
            // failed; the last line keeps the same order.
            ok = f->sync() && ok;
        } else if (!first) {
            first = f;
        } else {
            others.push_back([f] { return f->sync(); });
        }
    }
    if (!first) return ok;
    return run_beside([first] { return first->sync(); }, others) && ok;
}

FileSystem& default_fs() {
    static PosixFileSystem fs;
    return fs;
}

// Recognises the names write_file_atomic makes: "a.dat.tmp4711" gives 4711, while "a.dat.tmp" and
// ".tmp4711" are refused. *writer is set only on true.
bool is_atomic_temp_name(std::string_view file_name, long* writer) {
    const std::size_t at = file_name.rfind(".tmp");
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view digits = file_name.substr(at + 4);
    if (digits.empty() || digits.size() > 10) return false;
    long pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        pid = pid * 10 + (c - '0');
    }
    if (writer != nullptr) *writer = pid;
    return true;
}

bool write_file_atomic(FileSystem& fs, const std::filesystem::path& path, const void* data, std::size_t n,
                       unsigned perms) {
    // The temporary file sits in the same folder, so the rename need not cross file systems, and
    // the process id keeps processes from sharing a name.
    std::filesystem::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        auto f = fs.open(tmp, OpenMode::kCreateTrunc, perms);
        if (!f) return false;
        // Synced before the rename, or after a crash `path` could name a file whose data never
        // reached the disk.
        if (!f->write_at(0, data, n) || !f->sync()) {
            f.reset();
            fs.remove(tmp);
            return false;
        }
    }
    // Up to here `path` still has its old contents, so a failure only costs the temporary file.
    if (!fs.rename(tmp, path)) {
        fs.remove(tmp);
        return false;
    }
    return true;
}

}  // namespace pos::platform
