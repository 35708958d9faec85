/*
 * Keeps up to three numbered copies of each given file. For each file the older copies first move
 * down one number, then the file is copied in 64 KB pieces to a temporary name that becomes copy 1
 * by a rename.
 */
#include "common/keyeddb/keyed_side_copies.h"

#include <vector>

namespace pos::kdb {
namespace {

// Copies a whole file under a temporary name, syncs it and renames it into place, so that a
// copy cut short never takes the name of a whole one.
bool copy_file(platform::FileSystem& fs, const std::filesystem::path& from, const std::filesystem::path& to) {
    auto in = fs.open(from, platform::OpenMode::kRead);
    if (!in) return false;
    std::filesystem::path temp = to;
    temp += ".part";
    auto out = fs.open(temp, platform::OpenMode::kCreateTrunc, 0640);
    if (!out) return false;
    std::vector<std::uint8_t> buf(std::size_t{1} << 16);
    bool ok = true;
    for (std::uint64_t at = 0; ok;) {
        long got = in->read_at(at, buf.data(), buf.size());
        if (got <= 0) {
            // A count of 0 is the end of the file and leaves ok true; a negative one is a failed
            // read.
            ok = got == 0;
            break;
        }
        ok = out->write_at(at, buf.data(), static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
    }
    ok = ok && out->sync();
    // Closed before it is renamed or removed.
    out.reset();
    if (!ok || !fs.rename(temp, to)) {
        fs.remove(temp);
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path side_copy_path(const std::filesystem::path& file, int generation) {
    std::filesystem::path p = file;
    p += kSideCopySuffix + std::to_string(generation);
    return p;
}

bool keep_side_copies(KfEnv& env, const std::vector<std::filesystem::path>& files, std::vector<std::string>* names) {
    platform::FileSystem& fs = *env.fs;
    bool ok = true;
    for (const auto& file : files) {
        fs.remove(side_copy_path(file, kSideCopiesKept));
        // Runs from the older to the newer so that each name is free before it is taken: 2 becomes
        // 3, then 1 becomes 2.
        for (int g = kSideCopiesKept - 1; g >= 1; --g) {
            if (fs.exists(side_copy_path(file, g))) fs.rename(side_copy_path(file, g), side_copy_path(file, g + 1));
        }
        const std::filesystem::path copy = side_copy_path(file, 1);
        if (copy_file(fs, file, copy)) {
            if (names) names->push_back(copy.filename().string());
        } else {
            // The remaining files are still copied.
            ok = false;
        }
    }
    return ok;
}

}  // namespace pos::kdb
