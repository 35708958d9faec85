/*
 * Copies files from the server's share to the same folders on the terminal, deciding file by file
 * from presence, time and size. Listed data files go through SyncProgramFile, whole folders
 * through sync_folder, which asks folder_file_wanted, and backup archives are copied only when
 * absent. A copy that fails is traced and the run goes on with the next file.
 */
#include "terminal/shell/files/server_file_sync.h"

#include <sys/stat.h>

#include <thread>

#include "platform/paths.h"
#include "terminal/shell/files/local_copies.h"

namespace pos::shell {

namespace {

std::string share_of(const SyncSite& site) {
    // For a server named SRV this gives \\SRV\C\, so the folder names that follow must not begin
    // with a separator.
    return "\\\\" + site.server + "\\C\\";
}

// A local copy the operator or an earlier copy made read-only is taken over all the same.
void clear_read_only(std::string_view windows_path) {
    const auto p = resolved(windows_path);
    struct stat st;
    // Only the owner's write bit is tested and added; the other mode bits stay as they were.
    if (!p.empty() && ::stat(p.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
        ::chmod(p.c_str(), st.st_mode | S_IWUSR);
}

// The help text and key picture rule: missing, more than 1000 s newer on the server, or more
// than 1000 s older there and of another size.
bool folder_file_wanted(FileOpsEnv& env, const std::string& server_file, const std::string& local_file) {
    const auto local_time = modified_time(local_file);
    if (!file_exists(local_file) || !local_time) return true;
    const auto server_time = modified_time(server_file);
    // Without a server time there is nothing to compare, so the local copy stays.
    if (!server_time) return false;
    // A server file 1001 s newer is wanted whatever its size; at exactly 1000 s it is not.
    if (*server_time - *local_time > kFolderFileNewer) return true;
    // In this direction the size decides too: a server file 2000 s older with the same size is
    // left alone.
    return *local_time - *server_time > kFolderFileNewer &&
           file_size_of(env.fs, server_file) != file_size_of(env.fs, local_file);
}

int sync_folder(FileOpsEnv& env, const SyncSite& site, const std::string& folder, const std::string& pattern,
                std::size_t shortest_name) {
    if (site.on_server_pc) return 0;
    const auto found = platform::match_wildcard(share_of(site) + folder + "\\" + pattern);
    if (found.empty()) return 0;
    for (const auto& file : found) {
        const std::string name = file.filename().string();
        // With a limit of 5, "A.B" is skipped and "A.BMP" is taken; a limit of 0 lets every name
        // through.
        if (name.size() < shortest_name) continue;
        std::this_thread::yield();
        const std::string server_file = share_of(site) + folder + "\\" + name;
        const std::string local_file = "c:\\" + folder + "\\" + name;
        if (file_exists(local_file)) clear_read_only(local_file);
        // The name came from the listing above, and the file may have gone since.
        if (!file_exists(server_file)) continue;
        if (!folder_file_wanted(env, server_file, local_file)) continue;
        if (!copy_file_safely(env.fs, server_file, local_file))
            env.trace_line("[PmBios] %s not copied", name.c_str());
    }
    // The 1 says that the folder had matches, not that a file was copied.
    return 1;
}

}  // namespace

void SyncProgramFile(FileOpsEnv& env, const SyncSite& site, std::string_view name) {
    if (site.on_server_pc) return;
    const std::string server_file = share_of(site) + "POS\\" + std::string(name);
    const std::string local_file = "C:\\POS\\" + std::string(name);
    const auto server_time = modified_time(server_file);
    if (!file_exists(server_file) || !server_time) return;
    if (file_exists(local_file)) {
        const auto local_time = modified_time(local_file);
        // Either condition keeps the local file: at 5000 s newer it stays whatever the sizes, at
        // 6000 s it stays only if the sizes agree. A local file whose time cannot be read is
        // copied over.
        if (local_time && (*server_time - *local_time <= kProgramFileNewer ||
                           file_size_of(env.fs, server_file) == file_size_of(env.fs, local_file))) {
            return;
        }
    }
    if (!copy_file_safely(env.fs, server_file, local_file)) {
        env.trace_line("[PmBios::SyncProgramFile] %.*s not copied", static_cast<int>(name.size()),
                       name.data());
    }
}

void SyncServerFiles(FileOpsEnv& env, const SyncSite& site) {
    for (const char* name : kSyncedDataFiles) SyncProgramFile(env, site, name);
    // The pause comes once after the whole list, also when nothing was copied, and holds the
    // caller for two seconds.
    env.clock.sleep_ms(kSyncSettleMs);
}

int SyncHelpTexts(FileOpsEnv& env, const SyncSite& site) {
    return sync_folder(env, site, "POSHelp", "*.RTF", 0);
}

int SyncKeyBitmaps(FileOpsEnv& env, const SyncSite& site) {
    return sync_folder(env, site, "POS BitMaps", "*.*", kShortestPictureName);
}

void SyncZipBackups(FileOpsEnv& env, const SyncSite& site) {
    if (site.on_server_pc) return;
    for (const auto& file : platform::match_wildcard(share_of(site) + "BDrive\\ZBack\\*.zip")) {
        const std::string name = file.filename().string();
        const std::string local_file = "C:\\BDrive\\ZBack\\" + name;
        // Presence alone decides, so an archive already here is not fetched again when the
        // server's changes.
        if (file_exists(local_file)) continue;
        if (!copy_file_safely(env.fs, share_of(site) + "BDrive\\ZBack\\" + name, local_file)) {
            env.trace_line("[PmBios] backup %s not copied", name.c_str());
        }
    }
}

}  // namespace pos::shell
