#include "platform/testsupport/fault_fs.h"

namespace pos::testsupport {

class FaultFile : public platform::RandomFile {
public:
    FaultFile(FaultFileSystem& fs, std::unique_ptr<platform::RandomFile> f) : fs_(fs), f_(std::move(f)) {}

    long read_at(std::uint64_t offset, void* buf, std::size_t n) override { return f_->read_at(offset, buf, n); }

    bool write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
        ++fs_.writes_;
        if (fs_.writes_left_ == 0) return false;
        if (fs_.writes_left_ > 0) --fs_.writes_left_;
        long long budget = fs_.bytes_left_;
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
        return !fs_.fail_sync_ && f_->sync();
    }

private:
    FaultFileSystem& fs_;
    std::unique_ptr<platform::RandomFile> f_;
};

std::unique_ptr<platform::RandomFile> FaultFileSystem::open(const std::filesystem::path& path,
                                                            platform::OpenMode mode, unsigned perms) {
    if (fail_open_) return nullptr;
    auto f = base_.open(path, mode, perms);
    if (!f) return nullptr;
    return std::make_unique<FaultFile>(*this, std::move(f));
}

}  // namespace pos::testsupport
