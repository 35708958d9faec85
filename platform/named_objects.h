// Where the named kernel objects of the programs live. A Windows object name ("OnlyOneTKV_FS",
// "TKV_ACQUIRE_MODEM_\\.\COM1") becomes one file under $POS_ROOT/run/; every byte that is not a
// letter, digit, '_', '-' or '.' is written as %XX so that no name can reach outside that folder.
// The files are left in place when the objects go: whether an object exists is told by the locks
// that live processes hold on its file, never by the file itself, so a crash leaves nothing stale.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace pos::platform {

// "$POS_ROOT/run".
std::filesystem::path named_object_dir();

// The file of object `name` with `suffix` (".lock", ".event"); empty when the name is empty or
// too long for a file name.
std::filesystem::path named_object_path(std::string_view name, std::string_view suffix);

// Opens (creating the folder and the file when missing) the object file with close-on-exec, so
// that programs we start never inherit a lock. Returns the descriptor or -1 with `error` set.
int open_named_object(const std::filesystem::path& path, std::string* error);

// Byte-range locks owned by the open file description (F_OFD_*), not by the process: two opens
// in one process conflict like two processes do, and the kernel drops the locks when the last
// descriptor of that open closes, which it does when the process dies.
enum class LockKind { kShared, kExclusive };

// Waits for the lock. False only on an error (errno set).
bool ofd_lock(int fd, off_t start, off_t len, LockKind kind);
// Takes the lock if nobody holds a conflicting one; false when held elsewhere (errno EAGAIN) or on
// an error.
bool ofd_try_lock(int fd, off_t start, off_t len, LockKind kind);
bool ofd_unlock(int fd, off_t start, off_t len);
// Asks without taking anything whether another open holds a lock that conflicts with `kind`:
// 1 yes, 0 no, -1 error.
int ofd_conflicts(int fd, off_t start, off_t len, LockKind kind);

}  // namespace pos::platform
