#include "platform/single_instance.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/named_objects.h"

namespace pos::platform {
namespace {

constexpr const char* kSuffix = ".lock";
// The whole file, present and future: one holder at a time.
constexpr off_t kStart = 0;
constexpr off_t kWholeFile = 0;

}  // namespace

bool SingleInstance::acquire(const std::string& name) {
    error_.clear();
    if (fd_ >= 0) {
        if (name == name_) return true;
        release();
    }
    int fd = open_named_object(named_object_path(name, kSuffix), &error_);
    if (fd < 0) return false;
    if (!ofd_try_lock(fd, kStart, kWholeFile, LockKind::kExclusive)) {
        if (errno != EAGAIN && errno != EACCES) error_ = std::string("cannot lock: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    name_ = name;
    return true;
}

void SingleInstance::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // the lock goes with the open file
    fd_ = -1;
    name_.clear();
}

bool SingleInstance::is_held(const std::string& name) {
    auto path = named_object_path(name, kSuffix);
    if (path.empty()) return false;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;  // never made: nobody holds it
    int r = ofd_conflicts(fd, kStart, kWholeFile, LockKind::kExclusive);
    ::close(fd);
    return r != 0;  // an error counts as held: a probe must not invite a second instance
}

}  // namespace pos::platform
