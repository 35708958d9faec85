#include "platform/test_stop_point.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/paths.h"

namespace pos::platform {

namespace {

// True the first time any program of the site gets here: the marker is made exclusively.
bool first_at(const char* name) {
    const std::filesystem::path run = platform::site_root() / "run";
    std::error_code ec;
    std::filesystem::create_directories(run, ec);
    const std::string marker = (run / (std::string("stop-at-") + name)).string();
    const int fd = ::open(marker.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fsync(fd);
    ::close(fd);
    return true;
}

// Waits until the test has opened the pipe for writing and closed it: the open waits for the
// writer, the read for its close.
void hold_at(const char* name) {
    const std::string pipe = (platform::site_root() / "run" / (std::string("hold-") + name)).string();
    if (::mkfifo(pipe.c_str(), 0600) != 0) return;
    int fd = -1;
    do {
        fd = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        break;
    }
    ::close(fd);
}

}  // namespace

void test_stop_point(const char* name) {
    static const char* stop_at = std::getenv("POS_TEST_STOP_AT");
    static const char* kill_at = std::getenv("POS_TEST_KILL_AT");
    static const char* hold = std::getenv("POS_TEST_HOLD_AT");
    if (stop_at && std::strcmp(stop_at, name) == 0 && first_at(name)) ::raise(SIGSTOP);
    if (kill_at && std::strcmp(kill_at, name) == 0 && first_at(name)) ::raise(SIGKILL);
    if (hold && std::strcmp(hold, name) == 0 && first_at(name)) hold_at(name);
}

}  // namespace pos::platform
