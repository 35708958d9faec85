/*
 * Looks up, removes and copies files named by Windows paths. Both copy functions resolve every
 * path first, have stage_copy write a complete temporary file, and only then rename it over the
 * target. Each failure path removes the temporaries it still has, and an empty resolved path
 * counts as failure throughout.
 */
#include "common/sharefiles/share_copies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "platform/paths.h"

namespace pos::shell {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyPiece = 64 * 1024;

// The name stays in the target's folder, so the later rename does not cross file systems. The
// process id keeps two programs copying to the same target apart; two threads of one process would
// share the name.
fs::path temporary_beside(const fs::path& target) {
    fs::path tmp = target;
    tmp += ".tmp" + std::to_string(::getpid());
    return tmp;
}

// Writes the source whole under `tmp` with the source's time; false (tmp removed) on a failure.
bool stage_copy(platform::FileSystem& files, const fs::path& from, const fs::path& tmp,
                std::optional<unsigned> perms) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return false;
    // The time is read before the data, so a source changed during the copy leaves a copy with the
    // older time, not one that looks up to date.
    const auto time = fs::last_write_time(from, ec);
    if (ec) return false;
    bool ok = false;
    {
        auto in = files.open(from, platform::OpenMode::kRead);
        // With no readable source the temporary file is not created at all.
        auto out = !in ? nullptr
                 : perms ? files.open(tmp, platform::OpenMode::kCreateTrunc, *perms)
                         : files.open(tmp, platform::OpenMode::kCreateTrunc);
        // A temporary name left by an earlier run keeps the permissions it had: set them here,
        // before a byte is written.
        if (out && perms && ::chmod(tmp.c_str(), static_cast<mode_t>(*perms)) != 0) out.reset();
        if (in && out) {
            std::vector<std::uint8_t> piece(kCopyPiece);
            std::uint64_t at = 0;
            ok = true;
            // Copies until a read returns 0. With full reads, a source of 150000 bytes goes over
            // as 65536, 65536 and 18928 bytes at offsets 0, 65536 and 131072. A negative count or
            // a failed write ends the loop with ok false.
            for (;;) {
                long got = in->read_at(at, piece.data(), piece.size());
                if (got < 0 || (got > 0 && !out->write_at(at, piece.data(), static_cast<std::size_t>(got)))) {
                    ok = false;
                    break;
                }
                if (got == 0) break;
                at += static_cast<std::uint64_t>(got);
            }
            // The data must be synced before the caller's rename, or a crash could leave the
            // target's name on an incomplete file.
            ok = ok && out->sync();
        }
    }
    if (ok) {
        fs::last_write_time(tmp, time, ec);
        ok = !ec;
    }
    if (!ok) files.remove(tmp);
    return ok;
}

}  // namespace

fs::path resolved(std::string_view windows_path) {
    return platform::resolve_path(windows_path);
}

bool file_exists(std::string_view windows_path) {
    const fs::path p = resolved(windows_path);
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

long long file_size_of(platform::FileSystem& files, std::string_view windows_path) {
    const fs::path p = resolved(windows_path);
    // An unresolvable path gives the same -1 as a file that cannot be opened, while an empty file
    // is open to the caller as its plain size.
    if (p.empty()) return -1;
    auto f = files.open(p, platform::OpenMode::kRead);
    return f ? f->size() : -1;
}

std::optional<std::time_t> modified_time(std::string_view windows_path) {
    const fs::path p = resolved(windows_path);
    struct stat st;
    if (p.empty() || ::stat(p.c_str(), &st) != 0) return std::nullopt;
    return st.st_mtime;
}

bool remove_file(platform::FileSystem& files, std::string_view windows_path) {
    const fs::path p = resolved(windows_path);
    return !p.empty() && files.remove(p);
}

bool copy_file_safely(platform::FileSystem& files, std::string_view from, std::string_view to,
                      std::optional<unsigned> perms) {
    const fs::path source = resolved(from);
    const fs::path target = resolved(to);
    if (source.empty() || target.empty()) return false;
    const fs::path tmp = temporary_beside(target);
    if (!stage_copy(files, source, tmp, perms)) return false;
    // The rename replaces the target in one step, so a reader opening it finds either the old file
    // or the whole new one.
    if (files.rename(tmp, target)) return true;
    files.remove(tmp);
    return false;
}

bool copy_pair_safely(platform::FileSystem& files, std::string_view from_data, std::string_view from_index,
                      std::string_view to_data, std::string_view to_index, std::optional<unsigned> perms) {
    const fs::path sources[2] = {resolved(from_data), resolved(from_index)};
    const fs::path targets[2] = {resolved(to_data), resolved(to_index)};
    for (const auto& p : {sources[0], sources[1], targets[0], targets[1]}) {
        if (p.empty()) return false;
    }
    // The two targets must differ, since equal ones would give both copies the same temporary
    // name.
    const fs::path tmps[2] = {temporary_beside(targets[0]), temporary_beside(targets[1])};
    if (!stage_copy(files, sources[0], tmps[0], perms)) return false;
    // Neither target has been touched yet, so dropping the first temporary leaves the old pair as
    // it was.
    if (!stage_copy(files, sources[1], tmps[1], perms)) {
        files.remove(tmps[0]);
        return false;
    }
    // Data file first: an index left from the old pair is checked against the data file when the
    // data base is opened, and rebuilt from it.
    if (!files.rename(tmps[0], targets[0])) {
        files.remove(tmps[0]);
        files.remove(tmps[1]);
        return false;
    }
    // A failure here returns false with the new data file already in place beside the old index;
    // the data rename is not undone.
    if (files.rename(tmps[1], targets[1])) return true;
    files.remove(tmps[1]);
    return false;
}

bool keep_owner_only(std::string_view windows_path) {
    const fs::path p = resolved(windows_path);
    return !p.empty() && ::chmod(p.c_str(), static_cast<mode_t>(kCardDataCopyPerms)) == 0;
}

}  // namespace pos::shell
