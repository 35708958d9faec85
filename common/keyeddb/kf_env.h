// What the index and data-file routines share: the file system they go through, the library-wide
// last-error code `kferr`, and the caller's log for the lines a repair writes. One environment
// serves one thread; the keyed-file interface keeps a default one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/file.h"

namespace pos::kdb {

// Values of kferr.
enum KfError : std::uint16_t {
    kKfOk = 0,
    kKfKeyPresent = 1,     // addkey: the key is already present
    kKfTooDeep = 2,        // addkey: the search path is deeper than 9 levels
    kKfIo = 3,             // a block could not be read or written; the node map ran out
    kKfNoFreeNode = 4,     // no free node could be allocated
    kKfBadHeader = 5,      // the header, the root or a map page could not be read
    kKfWriteBack = 6,      // the header or a changed node could not be written back
    kKfBadMode = 7,        // findkey mode outside 1..4
    kKfNoMemory = 8,
    kKfCannotOpen = 9,     // the file could not be opened or created
    kKfWasOpen = 10,       // the open flag was already set (an unclean stop); the open goes on
};

struct KfEnv {
    explicit KfEnv(platform::FileSystem& file_system = platform::default_fs()) : fs(&file_system) {}

    platform::FileSystem* fs;
    std::uint16_t kferr = kKfOk;
    // Room each open file may take for copies of its pages (kf_block_cache.h); 0 keeps none.
    std::size_t block_cache_bytes = std::size_t{8} << 20;
    // Room an index takes ahead: a node written past the end of the file is followed by zeroed
    // blocks (free in the node map, as blocks past the end are) up to the next multiple of this
    // many bytes, so that the adds after it write inside the file and their syncs need not
    // record a new file size. 0 takes none: the file ends at its last node.
    std::size_t index_room_bytes = 0;
    // Receives one line per repair or internal inconsistency; nothing when unset.
    std::function<void(std::string_view)> log;
    // The permissions of the files made (the process's umask applies as well).
    unsigned new_file_perms = 0644;

    void note(std::string_view line) const {
        if (log) log(line);
    }
};

// The first step of making an index or a data file: a new, empty file at `path`. None (kferr
// kKfCannotOpen) when a file is there already or none can be made.
inline std::unique_ptr<platform::RandomFile> create_empty_file(KfEnv& env, const std::filesystem::path& path) {
    std::unique_ptr<platform::RandomFile> file;
    if (!env.fs->exists(path)) file = env.fs->open(path, platform::OpenMode::kCreate, env.new_file_perms);
    if (!file || file->size() != 0) {
        env.kferr = kKfCannotOpen;
        return nullptr;
    }
    return file;
}

// The last step of making a file: 1 when its first pages were `written` (and synced); else the
// half-made file is closed and removed, and 0 (kferr kKfCannotOpen).
inline int finish_created_file(KfEnv& env, std::unique_ptr<platform::RandomFile> file,
                               const std::filesystem::path& path, bool written) {
    if (written) return 1;
    file.reset();
    env.fs->remove(path);
    env.kferr = kKfCannotOpen;
    return 0;
}

// An index or data file opened for use; none (kferr kKfCannotOpen) when it cannot be opened.
inline std::unique_ptr<platform::RandomFile> open_existing_file(KfEnv& env, const std::filesystem::path& path) {
    auto file = env.fs->open(path, platform::OpenMode::kReadWrite);
    if (!file) env.kferr = kKfCannotOpen;
    return file;
}

// The environment of the keyed-file interface's default instance (keyed_files.h), which the
// routines without an environment argument use.
KfEnv& default_kf_env();
// Its last-error code.
inline std::uint16_t& kferr() { return default_kf_env().kferr; }

}  // namespace pos::kdb
