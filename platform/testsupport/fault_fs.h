// A file system for tests that wraps the real one and fails on demand: the Nth write from now,
// every write after a byte budget is spent (the write that crosses it is left half done, as a
// full disk leaves it), syncs, opens and renames. only_names() narrows every fault to the files
// whose name holds a text, so that one file of a sequence fails while the others work.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/file.h"

namespace pos::testsupport {

class FaultFileSystem : public platform::FileSystem {
public:
    explicit FaultFileSystem(platform::FileSystem& base = platform::default_fs()) : base_(base) {}

    // Writes left before every later write fails (-1: no limit).
    void fail_after_writes(long n) { writes_left_ = n; }
    // Bytes that may still be written; the write that crosses the budget writes the part that
    // fits and then fails (-1: no limit).
    void fail_after_bytes(long long n) { bytes_left_ = n; }
    // A full disk as a file system with blocks to allocate finds it: after `n` more writes that
    // make a file longer (a new file's first bytes included), every such write fails and writes
    // nothing beyond the file's end, while writes within a file's size go on (-1: room enough).
    void fill_disk_after_growths(long n) { growths_left_ = n; }
    void fail_sync(bool on) { fail_sync_ = on; }
    void fail_open(bool on) { fail_open_ = on; }
    void fail_rename(bool on) { fail_rename_ = on; }
    void fail_remove(bool on) { fail_remove_ = on; }
    // Faults act only on files whose last name component holds `part` (without regard to
    // case); an empty text lets them act on every file again.
    void only_names(std::string part);
    bool faulty_name(const std::filesystem::path& path) const;
    void heal() {
        writes_left_ = -1;
        bytes_left_ = -1;
        growths_left_ = -1;
        fail_sync_ = fail_open_ = fail_rename_ = fail_remove_ = false;
    }
    long writes() const { return writes_; }
    // Writes that made a file longer, faulty names or not.
    long growths() const { return growths_; }
    long syncs() const { return syncs_; }

    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& path, platform::OpenMode mode,
                                               unsigned perms = 0644) override;
    bool exists(const std::filesystem::path& path) override { return base_.exists(path); }
    bool remove(const std::filesystem::path& path) override {
        return !(fail_remove_ && faulty_name(path)) && base_.remove(path);
    }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return !(fail_rename_ && (faulty_name(from) || faulty_name(to))) && base_.rename(from, to);
    }

private:
    friend class FaultFile;
    platform::FileSystem& base_;
    std::atomic<long> writes_left_{-1};
    std::atomic<long long> bytes_left_{-1};
    std::atomic<long> growths_left_{-1};
    std::atomic<long> growths_{0};
    std::atomic<bool> fail_sync_{false}, fail_open_{false}, fail_rename_{false}, fail_remove_{false};
    std::atomic<long> writes_{0}, syncs_{0};
    mutable std::mutex names_mu_;
    std::string only_part_;
};

}  // namespace pos::testsupport
