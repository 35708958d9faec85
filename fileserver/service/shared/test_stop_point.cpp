/*
 * Stops the calling process at one named point, at most once for each marker file.
 */
#include "fileserver/service/shared/test_stop_point.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/paths.h"

namespace pos::shared {

void test_stop_point(const char* name) {
    // The environment is read at the first call only; a later change to the variable has no effect
    // in this process.
    static const char* wanted = std::getenv("POS_TEST_STOP_AT");
    if (!wanted || std::strcmp(wanted, name) != 0) return;
    const std::filesystem::path run = platform::site_root() / "run";
    std::error_code ec;
    // An error here is not reported: without the folder the marker cannot be made, and the program
    // simply runs on.
    std::filesystem::create_directories(run, ec);
    const std::string marker = (run / (std::string("stop-at-") + name)).string();
    // Only the first program to get here stops: the marker is made exclusively.
    const int fd = ::open(marker.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::close(fd);
    ::raise(SIGSTOP);
}

}  // namespace pos::shared
