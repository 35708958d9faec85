#include "batchtools/deposit/deposit_file.h"

#include "platform/file.h"

namespace pos::batch {

namespace {

// The file holds card numbers: only its owner may read it.
constexpr unsigned kDepositFilePerms = 0600;

}  // namespace

void DepositFile::Write(std::string_view text) {
    for (char c : text) {
        if (c == '\n') bytes_ += '\r';
        bytes_ += c;
    }
}

bool DepositFile::Commit(platform::FileSystem& fs, const std::filesystem::path& path) const {
    if (platform::write_file_atomic(fs, path, bytes_.data(), bytes_.size(), kDepositFilePerms)) return true;
    Discard(fs, path);
    return false;
}

void DepositFile::Discard(platform::FileSystem& fs, const std::filesystem::path& path) {
    if (fs.exists(path)) fs.remove(path);
}

}  // namespace pos::batch
