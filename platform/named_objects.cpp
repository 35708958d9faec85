/*
 * Turns object names into files below the site root and wraps the kernel's byte-range locks on
 * them. A caller builds the path, opens it, then locks, probes or unlocks ranges through the
 * descriptor, which must stay open for as long as its locks should last.
 */
#include "platform/named_objects.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"

namespace pos::platform {
namespace {

// Longest escaped name that still leaves room for the suffix within NAME_MAX (255).
constexpr std::size_t kMaxFileName = 240;

bool kept_as_is(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

}  // namespace

std::filesystem::path named_object_dir() { return site_root() / "run"; }

// The percent sign is itself escaped, as %25, so two different names cannot share a file. A
// backslash (0x5C) becomes %5C, turning \\.\COM1 into %5C%5C.%5CCOM1.
std::filesystem::path named_object_path(std::string_view name, std::string_view suffix) {
    if (name.empty()) return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string file;
    for (unsigned char c : name) {
        if (kept_as_is(c)) {
            file += static_cast<char>(c);
        } else {
            file += '%';
            file += kHex[c >> 4];
            file += kHex[c & 15];
        }
    }
    // Measured after escaping: 80 escaped bytes make 240 characters and fit, 81 make 243 and do
    // not.
    if (file.size() > kMaxFileName) return {};
    file += suffix;
    return named_object_dir() / file;
}

int open_named_object(const std::filesystem::path& path, std::string* error) {
    // A name that named_object_path refused arrives here as an empty path.
    if (path.empty()) {
        *error = "invalid object name";
        return -1;
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        *error = "cannot create " + path.parent_path().string() + ": " + ec.message();
        return -1;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) *error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return fd;
}

namespace {

struct flock make_flock(short type, off_t start, off_t len) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;  // required for OFD locks
    return fl;
}

short lock_type(LockKind kind) { return kind == LockKind::kShared ? F_RDLCK : F_WRLCK; }

// The lock description is passed by reference because a query writes its answer into it.
bool fcntl_lock(int fd, int cmd, struct flock& fl) {
    int r;
    do {
        r = ::fcntl(fd, cmd, &fl);
    } while (r < 0 && errno == EINTR);
    return r == 0;
}

}  // namespace

bool ofd_lock(int fd, off_t start, off_t len, LockKind kind) {
    struct flock fl = make_flock(lock_type(kind), start, len);
    return fcntl_lock(fd, F_OFD_SETLKW, fl);
}

bool ofd_try_lock(int fd, off_t start, off_t len, LockKind kind) {
    struct flock fl = make_flock(lock_type(kind), start, len);
    return fcntl_lock(fd, F_OFD_SETLK, fl);
}

bool ofd_unlock(int fd, off_t start, off_t len) {
    struct flock fl = make_flock(F_UNLCK, start, len);
    return fcntl_lock(fd, F_OFD_SETLK, fl);
}

int ofd_conflicts(int fd, off_t start, off_t len, LockKind kind) {
    struct flock fl = make_flock(lock_type(kind), start, len);
    if (!fcntl_lock(fd, F_OFD_GETLK, fl)) return -1;
    // The kernel sets the type to F_UNLCK when the lock could be placed; otherwise it describes a
    // conflicting lock.
    return fl.l_type == F_UNLCK ? 0 : 1;
}

}  // namespace pos::platform
