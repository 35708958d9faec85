/*
 * Keeps copies of deposit files in the archive folder under numbered names, and moves a batch from
 * sent to posted by renaming its copy. Archive copies and unanswered marks share one copying
 * routine, which takes the choice of name as a callable and fills the outcome step by step, so
 * that the caller sees how far it got. Nothing is held in memory between calls: the names in the
 * folder carry the state from one run to the next.
 */
#include "batchtools/dovrin/deposit_archive.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "batchtools/posting/history_search.h"
#include "common/cardsettings/setting_text.h"
#include "platform/file.h"
#include "platform/paths.h"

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
    // The exact spelling is tried first; the walk then finds other spellings, so c050321.001 also
    // takes C050321.001. A folder that cannot be listed sets ec, which ends the walk, and the name
    // counts as free.
    if (fs::exists(folder / name, ec)) return true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (cr::EqualsNoCase(it->path().filename().string(), name)) return true;
    }
    return false;
}

// The deposit file's bytes; false when it cannot be read whole.
bool ReadDeposit(const fs::path& deposit_file, std::vector<char>& bytes) {
    std::ifstream in(deposit_file, std::ios::binary);
    if (!in.is_open()) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

std::string ArchiveBaseName(const std::tm& local) {
    char base[48];
    // tm_year counts from 1900 and tm_mon from 0: 21 March 2005 arrives as 105, 2 and 21 and gives
    // C050321.
    std::snprintf(base, sizeof base, "C%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday);
    return base;
}

std::string ArchiveFileName(const fs::path& folder, const std::string& base) {
    char name[64];
    // Gaps are filled: with .001 and .003 taken the result is .002, so the numbers do not prove
    // the order of posting. When none is free the loop runs out and name still holds the last one
    // tried.
    for (int n = 1; n <= kLastArchiveNumber; ++n) {
        std::snprintf(name, sizeof name, "%s.%03d", base.c_str(), n);
        if (!NameTaken(folder, name)) break;
    }
    return name;
}

namespace {

// The deposit file copied whole into the folder (made when missing) under the name `name_in` gives
// once the folder is there.
template <typename Name>
ArchiveOutcome CopyDepositInto(platform::FileSystem& files, const fs::path& deposit_file, const fs::path& folder,
                               Name name_in) {
    ArchiveOutcome outcome;
    std::error_code ec;
    if (!fs::is_regular_file(deposit_file, ec)) return outcome;
    outcome.deposit_found = true;
    if (!fs::is_directory(folder, ec)) fs::create_directory(folder, ec);
    // Chosen after the folder is made, because the search for a free name looks into it, and
    // before the checks below, so that a failed copy can still be reported by name.
    outcome.name = name_in();
    if (!fs::is_directory(folder, ec)) return outcome;
    std::vector<char> bytes;
    if (!ReadDeposit(deposit_file, bytes)) return outcome;
    outcome.copied =
        platform::write_file_atomic(files, folder / outcome.name, bytes.data(), bytes.size(), kArchivePerms);
    return outcome;
}

}  // namespace

ArchiveOutcome ArchiveDepositFile(platform::FileSystem& files, const fs::path& deposit_file,
                                  const fs::path& folder, const std::tm& local) {
    return CopyDepositInto(files, deposit_file, folder,
                           [&] { return ArchiveFileName(folder, ArchiveBaseName(local)); });
}

ArchiveOutcome WriteUnansweredMark(platform::FileSystem& files, const fs::path& deposit_file, const fs::path& folder,
                                   const std::string& name) {
    return CopyDepositInto(files, deposit_file, folder,
                           [&] { return name.empty() ? ArchiveFileName(folder, kUnansweredBase) : name; });
}

ArchiveOutcome RecordMarkAsPosted(platform::FileSystem& files, const fs::path& folder, const std::string& mark,
                                  const std::tm& local) {
    ArchiveOutcome outcome;
    outcome.deposit_found = true;
    outcome.name = ArchiveFileName(folder, ArchiveBaseName(local));
    outcome.copied = files.rename(folder / mark, folder / outcome.name);
    return outcome;
}

void RemoveStaleTemporaries(const fs::path& folder) {
    const std::string mark_pattern = std::string(kUnansweredBase) + ".*";
    // Collected first and removed after the walk, since it is unspecified whether a directory
    // iterator notices changes made while it runs.
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        long writer = 0;
        if (!platform::is_atomic_temp_name(name, &writer)) continue;
        const std::string final_name = name.substr(0, name.rfind(".tmp"));
        if (!platform::wildcard_match("C??????.*", final_name) && !platform::wildcard_match(mark_pattern, final_name))
            continue;
        // A writer still running (another run of the program, or this one) keeps its file.
        if (writer == static_cast<long>(::getpid())) continue;
        // Signal 0 delivers nothing and just tests for the process: ESRCH means it is gone, while
        // EPERM means it runs under another account. Zero and negative numbers skip the call, as
        // kill would take them for groups of processes.
        if (writer > 0 && (::kill(static_cast<pid_t>(writer), 0) == 0 || errno != ESRCH)) continue;
        stale.push_back(it->path());
    }
    for (const fs::path& p : stale) fs::remove(p, ec);
}

}  // namespace pos::batch
