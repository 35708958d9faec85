/*
 * Decides whether a local path, however it is spelt, names one of the files kept from requesters.
 * The checks walk fixed tables of Windows names, resolve each to a local path and leave the
 * comparison to same_file, which asks the disk first and falls back to the spelling. Names with a
 * wildcard are split into a folder, compared the same way, and a pattern for the last component.
 * The check for protected files starts with the one for held files and adds its own rules.
 */
#include "common/records/held_files.h"

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/paths.h"

namespace pos::shared {
namespace {

char fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// Works on the text of the path alone, so "." and ".." also go from paths that do not exist; links
// are not followed.
std::filesystem::path plain(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::absolute(p, ec).lexically_normal();
}

// A held name with a wildcard: the file lies in the name's folder and its name matches.
bool matches_pattern(const std::filesystem::path& file, std::string_view windows_pattern) {
    // The name must contain a backslash: "C:\Pos\CHARGE*.QUE" splits into the folder "C:\Pos" and
    // the pattern "CHARGE*.QUE".
    const std::size_t slash = windows_pattern.rfind('\\');
    const std::filesystem::path folder = platform::resolve_path(windows_pattern.substr(0, slash));
    const std::filesystem::path f = plain(file);
    return !folder.empty() && same_file(f.parent_path(), folder) &&
           platform::wildcard_match(windows_pattern.substr(slash + 1), f.filename().string());
}

bool matches_name(const std::filesystem::path& file, std::string_view windows_name) {
    return windows_name.find('*') != std::string_view::npos ? matches_pattern(file, windows_name)
                                                            : same_file(file, platform::resolve_path(windows_name));
}

// The file lies in `folder` or in a folder below it (links followed for what exists).
bool lies_under(const std::filesystem::path& file, std::string_view windows_folder) {
    const std::filesystem::path folder = platform::resolve_path(windows_folder);
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::path f = std::filesystem::weakly_canonical(plain(file), ec);
    if (ec) f = plain(file);
    // The climb starts at the parent, so the folder itself does not lie under itself. The root is
    // its own parent; without the break the loop would never end there.
    for (std::filesystem::path up = f.parent_path(); !up.empty(); up = up.parent_path()) {
        if (same_file(up, folder)) return true;
        if (up == up.parent_path()) break;
    }
    return false;
}

}  // namespace

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.empty() || b.empty()) return false;
    struct stat sa, sb;
    // When both exist, device and inode alone decide: hard links match, and two files whose names
    // differ only in case do not.
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    return iequal(plain(a).string(), plain(b).string());
}

bool is_held_file(const std::filesystem::path& file, const std::vector<std::filesystem::path>& also) {
    for (const char* name : kServerHeldFiles) {
        std::string_view n(name);
        if (n.find('*') != std::string_view::npos ? matches_pattern(file, n)
                                                  : same_file(file, platform::resolve_path(n))) {
            return true;
        }
    }
    for (const auto& p : also) {
        if (same_file(file, p)) return true;
    }
    return false;
}

bool is_card_data_file(const std::filesystem::path& file) {
    // A link is taken by the name it has and by the file it leads to.
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::weakly_canonical(plain(file), ec);
    // If the target cannot be worked out, the given name takes its place and is tested twice.
    for (const std::filesystem::path& f : {file, ec ? file : target}) {
        for (const char* name : kCardDataFiles)
            if (matches_name(f, name)) return true;
        for (const char* folder : kCardDataFolders)
            if (lies_under(f, folder)) return true;
    }
    return false;
}

bool is_protected_site_file(const std::filesystem::path& file, const std::vector<std::filesystem::path>& also) {
    if (is_held_file(file, also)) return true;
    for (const char* name : kSiteRunFiles) {
        if (same_file(file, platform::resolve_path(name))) return true;
    }
    const std::filesystem::path f = plain(file);
    // Only files directly in the folder count from here on, not those in its subfolders.
    if (!same_file(f.parent_path(), platform::resolve_path("C:\\Pos"))) return false;
    const std::string name = f.filename().string();
    for (const char* ext : {".EXE", ".BAT", ".COM"}) {
        const std::size_t n = std::string_view(ext).size();
        if (name.size() > n && iequal(std::string_view(name).substr(name.size() - n), ext)) return true;
    }
    // Folders usually have execute bits too, hence the test for a regular file; one bit of owner,
    // group or others is enough. A file that does not exist yet is judged by its ending alone.
    struct stat st;
    return ::stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

}  // namespace pos::shared
