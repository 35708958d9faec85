// Helpers shared by the index and data-file tests: blank-padded keys, whole-file bytes, golden
// pages laid down by hand, and a keyed-file interface rooted in a test folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/keyeddb/keyed_files.h"
#include "platform/testsupport/temp_site.h"

namespace pos::kdb::testing {

inline std::string padded(std::string s, std::size_t n, char fill = ' ') {
    s.resize(n, fill);
    return s;
}

inline const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

inline std::vector<std::uint8_t> file_bytes(const std::filesystem::path& p) {
    std::string s = testsupport::read_file(p);
    return {s.begin(), s.end()};
}

// A 256-byte page built from explicit offsets, as the layout tables give them.
struct Page {
    std::uint8_t b[256] = {};
    Page& u8(std::size_t at, std::uint8_t v) {
        b[at] = v;
        return *this;
    }
    Page& u16(std::size_t at, std::uint16_t v) {
        b[at] = static_cast<std::uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
        return *this;
    }
    Page& text(std::size_t at, const std::string& s) {
        for (std::size_t i = 0; i < s.size(); ++i) b[at + i] = static_cast<std::uint8_t>(s[i]);
        return *this;
    }
};

// The 256 bytes at block n of a file ((n - 1) x 128), or fewer at its end.
inline std::vector<std::uint8_t> page_at(const std::vector<std::uint8_t>& file, std::size_t block) {
    std::size_t at = (block - 1) * 128;
    if (at >= file.size()) return {};
    std::size_t end = std::min(file.size(), at + 256);
    return {file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(end)};
}

inline std::vector<std::uint8_t> as_vector(const Page& p) { return {p.b, p.b + 256}; }

// The real file system without fsync, for tests that cut writes hundreds of times and do not
// test durability against power loss.
class NoSyncFileSystem : public platform::FileSystem {
public:
    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& path, platform::OpenMode mode,
                                               unsigned perms = 0644) override {
        auto f = platform::default_fs().open(path, mode, perms);
        return f ? std::make_unique<File>(std::move(f)) : nullptr;
    }
    bool exists(const std::filesystem::path& path) override { return platform::default_fs().exists(path); }
    bool remove(const std::filesystem::path& path) override { return platform::default_fs().remove(path); }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return platform::default_fs().rename(from, to);
    }

private:
    class File : public platform::RandomFile {
    public:
        explicit File(std::unique_ptr<platform::RandomFile> f) : f_(std::move(f)) {}
        long read_at(std::uint64_t o, void* b, std::size_t n) override { return f_->read_at(o, b, n); }
        bool write_at(std::uint64_t o, const void* b, std::size_t n) override { return f_->write_at(o, b, n); }
        long long size() override { return f_->size(); }
        bool truncate(std::uint64_t n) override { return f_->truncate(n); }
        bool sync() override { return true; }

    private:
        std::unique_ptr<platform::RandomFile> f_;
    };
};

// A keyed-file interface whose file names live in `dir`.
inline std::unique_ptr<KeyedFiles> keyed_files_in(const std::filesystem::path& dir,
                                                  platform::FileSystem& fs = platform::default_fs()) {
    auto kf = std::make_unique<KeyedFiles>(fs);
    kf->set_resolver([dir](const char* name) { return dir / name; });
    return kf;
}

}  // namespace pos::kdb::testing
