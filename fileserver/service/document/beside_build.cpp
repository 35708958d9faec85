/*
 * Runs one build on a thread of its own and hands its finish back to the calling side. The thread
 * writes a byte to a pipe when the build returns; take_finish sees it, joins the thread and gives
 * out the finish. The thread never touches busy_ or finish_, so they need no lock.
 */
#include "fileserver/service/document/beside_build.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace pos::fs {

BesideBuild::BesideBuild() {
    // Without a pipe both ends stay -1, and start refuses every build.
    if (::pipe2(done_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) done_pipe_[0] = done_pipe_[1] = -1;
}

BesideBuild::~BesideBuild() {
    if (thread_.joinable()) thread_.join();
    for (int fd : done_pipe_)
        if (fd >= 0) ::close(fd);
}

bool BesideBuild::start(std::function<void()> build, std::function<void()> finish) {
    if (busy_ || done_pipe_[1] < 0) return false;
    const int done = done_pipe_[1];
    try {
        thread_ = std::thread([build = std::move(build), done] {
            build();
            const char c = 1;
            [[maybe_unused]] ssize_t n = ::write(done, &c, 1);
        });
    } catch (const std::system_error&) {
        return false;
    }
    finish_ = std::move(finish);
    busy_ = true;
    return true;
}

std::function<void()> BesideBuild::take_finish(bool wait) {
    if (!busy_) return {};
    pollfd p{done_pipe_[0], POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&p, 1, wait ? -1 : 0);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return {};
    char c = 0;
    // The byte is drained so that fd() is not still readable when the next build starts.
    [[maybe_unused]] ssize_t n = ::read(done_pipe_[0], &c, 1);
    thread_.join();
    busy_ = false;
    return std::move(finish_);
}

}  // namespace pos::fs
