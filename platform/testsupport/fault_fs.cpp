/*
 * Each opened file is wrapped in a FaultFile that looks up the fault settings in its
 * FaultFileSystem at every write and sync, so a limit set or healed later also reaches files
 * already open. Whether a file is subject to faults is settled once, at open, and a later
 * only_names() does not change it. The counters run for all wrapped files, faulty or not. The
 * wrapper keeps a reference to the file system, which must therefore outlive it.
 */
#include "platform/testsupport/fault_fs.h"

#include <cctype>

namespace pos::testsupport {

class FaultFile : public platform::RandomFile {
public:
    FaultFile(FaultFileSystem& fs, std::unique_ptr<platform::RandomFile> f, bool faulty)
        : fs_(fs), f_(std::move(f)), faulty_(faulty) {}

    long read_at(std::uint64_t offset, void* buf, std::size_t n) override { return f_->read_at(offset, buf, n); }

    bool write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
        ++fs_.writes_;
        const long long size = f_->size();
        const bool grows = n > 0 && size >= 0 && offset + n > static_cast<std::uint64_t>(size);
        if (grows) ++fs_.growths_;
        if (grows && faulty_ && fs_.growths_left_ >= 0) {
            if (fs_.growths_left_ == 0) {
                // What lies within the file is written; nothing past its end.
                const std::uint64_t inside = offset < static_cast<std::uint64_t>(size) ? size - offset : 0;
                // With a size of 100, a write of 20 bytes at offset 90 has 10 inside: those are
                // written and the call still fails.
                if (inside > 0) f_->write_at(offset, buf, static_cast<std::size_t>(inside));
                return false;
            }
            --fs_.growths_left_;
        }
        if (!faulty_) return f_->write_at(offset, buf, n);
        if (fs_.writes_left_ == 0) return false;
        if (fs_.writes_left_ > 0) --fs_.writes_left_;
        long long budget = fs_.bytes_left_;
        // With 100 bytes left, a write of 300 puts down its first 100, fails and leaves a budget
        // of 0.
        if (budget >= 0 && static_cast<long long>(n) > budget) {
            if (budget > 0) f_->write_at(offset, buf, static_cast<std::size_t>(budget));
            fs_.bytes_left_ = 0;
            return false;
        }
        if (budget >= 0) fs_.bytes_left_ = budget - static_cast<long long>(n);
        return f_->write_at(offset, buf, n);
    }

    long long size() override { return f_->size(); }
    bool truncate(std::uint64_t size) override { return f_->truncate(size); }
    bool sync() override {
        ++fs_.syncs_;
        // The sync is counted even when it is made to fail; the wrapped file is then not synced.
        return !(faulty_ && fs_.fail_sync_) && f_->sync();
    }

private:
    FaultFileSystem& fs_;
    std::unique_ptr<platform::RandomFile> f_;
    bool faulty_;
};

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void FaultFileSystem::only_names(std::string part) {
    std::lock_guard lk(names_mu_);
    only_part_ = lower(std::move(part));
}

bool FaultFileSystem::faulty_name(const std::filesystem::path& path) const {
    std::lock_guard lk(names_mu_);
    return only_part_.empty() || lower(path.filename().string()).find(only_part_) != std::string::npos;
}

std::unique_ptr<platform::RandomFile> FaultFileSystem::open(const std::filesystem::path& path,
                                                            platform::OpenMode mode, unsigned perms) {
    const bool faulty = faulty_name(path);
    // Tested before the real open, so a refused open cannot create or truncate anything.
    if (fail_open_ && faulty) return nullptr;
    auto f = base_.open(path, mode, perms);
    if (!f) return nullptr;
    return std::make_unique<FaultFile>(*this, std::move(f), faulty);
}

}  // namespace pos::testsupport
