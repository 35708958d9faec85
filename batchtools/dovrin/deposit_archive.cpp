#include "batchtools/dovrin/deposit_archive.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "common/cardsettings/setting_text.h"
#include "platform/file.h"

namespace pos::batch {

namespace fs = std::filesystem;

namespace {

constexpr int kLastArchiveNumber = 998;
// Deposits carry card numbers: only the site's own account reads the archive.
constexpr unsigned kArchivePerms = 0600;

// Names in the archive folder are matched without regard to case, as the site's tools may have
// copied files in with other spellings.
bool NameTaken(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::exists(folder / name, ec)) return true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (cr::EqualsNoCase(it->path().filename().string(), name)) return true;
    }
    return false;
}

}  // namespace

std::string ArchiveBaseName(const std::tm& local) {
    char base[48];
    std::snprintf(base, sizeof base, "C%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday);
    return base;
}

std::string ArchiveFileName(const fs::path& folder, const std::string& base) {
    char name[64];
    for (int n = 1; n <= kLastArchiveNumber; ++n) {
        std::snprintf(name, sizeof name, "%s.%03d", base.c_str(), n);
        if (!NameTaken(folder, name)) break;
    }
    return name;
}

ArchiveOutcome ArchiveDepositFile(platform::FileSystem& files, const fs::path& deposit_file,
                                  const fs::path& folder, const std::tm& local) {
    ArchiveOutcome outcome;
    std::error_code ec;
    if (!fs::is_regular_file(deposit_file, ec)) return outcome;
    outcome.deposit_found = true;
    if (!fs::is_directory(folder, ec)) fs::create_directory(folder, ec);

    outcome.name = ArchiveFileName(folder, ArchiveBaseName(local));
    if (!fs::is_directory(folder, ec)) return outcome;

    std::ifstream in(deposit_file, std::ios::binary);
    if (!in.is_open()) return outcome;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return outcome;
    outcome.copied =
        platform::write_file_atomic(files, folder / outcome.name, bytes.data(), bytes.size(), kArchivePerms);
    return outcome;
}

}  // namespace pos::batch
