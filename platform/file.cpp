#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pos::platform {
namespace {

class PosixFile : public RandomFile {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { ::close(fd_); }

    long read_at(std::uint64_t offset, void* buf, std::size_t n) override {
        std::size_t done = 0;
        while (done < n) {
            ssize_t r = ::pread(fd_, static_cast<char*>(buf) + done, n - done,
                                static_cast<off_t>(offset + done));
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

private:
    int fd_;
};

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
            case OpenMode::kRead: flags |= O_RDONLY; break;
            case OpenMode::kReadWrite: flags |= O_RDWR; break;
            case OpenMode::kCreate: flags |= O_RDWR | O_CREAT; break;
            case OpenMode::kCreateTrunc: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        }
        int fd = ::open(path.c_str(), flags, perms);
        if (fd < 0) return nullptr;
        return std::make_unique<PosixFile>(fd);
    }
    bool exists(const std::filesystem::path& path) override { return ::access(path.c_str(), F_OK) == 0; }
    bool remove(const std::filesystem::path& path) override { return ::unlink(path.c_str()) == 0; }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) return false;
        sync_folder_of(to);
        return true;
    }
    bool rename_unsynced(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
};

}  // namespace

FileSystem& default_fs() {
    static PosixFileSystem fs;
    return fs;
}

bool write_file_atomic(FileSystem& fs, const std::filesystem::path& path, const void* data, std::size_t n,
                       unsigned perms) {
    std::filesystem::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        auto f = fs.open(tmp, OpenMode::kCreateTrunc, perms);
        if (!f) return false;
        if (!f->write_at(0, data, n) || !f->sync()) {
            f.reset();
            fs.remove(tmp);
            return false;
        }
    }
    if (!fs.rename(tmp, path)) {
        fs.remove(tmp);
        return false;
    }
    return true;
}

}  // namespace pos::platform
