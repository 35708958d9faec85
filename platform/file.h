// Files with explicit offsets, behind an interface that tests replace (a fault-injecting file
// that fails a write on demand, or drops what was not synced). Data files, queues and logs go
// through here; failures are return values, never exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace pos::platform {

class RandomFile {
  public:
    virtual ~RandomFile() = default;
    // Reads up to n bytes at offset. Returns the count read (short only at the end of the file)
    // or -1 on an error.
    virtual long read_at(std::uint64_t offset, void* buf, std::size_t n) = 0;
    // Writes all n bytes at offset; a short write is an error (false).
    virtual bool write_at(std::uint64_t offset, const void* buf, std::size_t n) = 0;
    // Size in bytes, -1 on an error.
    virtual long long size() = 0;
    virtual bool truncate(std::uint64_t size) = 0;
    // Makes what was written durable.
    virtual bool sync() = 0;
    // True when sync() may run on another thread while the file's user waits for it (sync_files
    // then runs it beside the other files' syncs).
    virtual bool sync_on_any_thread() const { return false; }
    // Starts writing out what was written, without waiting for it and without making it
    // durable: a hint that lets a sync() soon after find the writes under way. Nothing by default.
    virtual void start_sync() {}
};

enum class OpenMode {
    kRead,         // existing file, read only
    kReadWrite,    // existing file
    kCreate,       // read-write, created when missing, contents kept
    kCreateTrunc,  // read-write, created when missing, emptied
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // nullptr when the file cannot be opened; perms apply to a file that is created.
    virtual std::unique_ptr<RandomFile> open(const std::filesystem::path& path, OpenMode mode,
                                             unsigned perms = 0644) = 0;
    virtual bool exists(const std::filesystem::path& path) = 0;
    virtual bool remove(const std::filesystem::path& path) = 0;
    // Replaces `to` atomically; the folder entry is synced so that the rename survives a crash.
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Replaces `to` atomically for the programs that read it, without waiting for the disk: for
    // files that no start after a crash reads. By default the synced rename.
    virtual bool rename_unsynced(const std::filesystem::path& from, const std::filesystem::path& to) {
        return rename(from, to);
    }
};

// The real file system (POSIX calls).
FileSystem& default_fs();

// Makes what was written to every one of `files` durable, as their sync() does, and returns once
// all are done: true when every sync succeeded. The syncs of files that allow it run at the same
// time on helper threads, so that the disk's flushes overlap instead of following one another.
bool sync_files(std::span<RandomFile* const> files);

// Runs `here` on the calling thread and each of `beside` at the same time on the helper threads
// of sync_files, and returns once all are done: true when every one returned true. For the syncs
// of files that share nothing: a job beside must not use what the caller or another job uses
// meanwhile, and must not write the log.
bool run_beside(const std::function<bool()>& here, const std::vector<std::function<bool()>>& beside);

// Writes a whole file under a temporary name in the same folder, syncs it and renames it over
// `path`, so that readers see either the old file or the whole new one.
bool write_file_atomic(FileSystem& fs, const std::filesystem::path& path, const void* data, std::size_t n,
                       unsigned perms = 0644);

// Whether `file_name` is one of write_file_atomic's temporary names (the final name, ".tmp" and
// the writer's process number); `writer` receives that number.
bool is_atomic_temp_name(std::string_view file_name, long* writer = nullptr);

}  // namespace pos::platform
