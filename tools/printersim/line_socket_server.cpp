/*
 * Answers two-byte requests on a Unix socket from a thread of its own, started by the constructor
 * and joined by the destructor. The thread accepts a connection, serves it to its end and only
 * then accepts the next. Every blocking wait also watches an event descriptor, through which the
 * destructor ends the thread.
 */
#include "tools/printersim/line_socket_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pos::tools {

std::unique_ptr<LineSocketServer> LineSocketServer::listen(const std::string& socket_path, Answer answer,
                                                           std::function<void()> closed) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    // The path needs room for its closing zero as well, so one exactly as long as sun_path is
    // refused.
    if (fd < 0 || socket_path.size() >= sizeof a.sun_path) {
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ::unlink(socket_path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 2) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LineSocketServer>(new LineSocketServer(fd, std::move(answer), std::move(closed)));
}

LineSocketServer::LineSocketServer(int listen_fd, Answer answer, std::function<void()> closed)
    : answer_(std::move(answer)), closed_(std::move(closed)), listen_fd_(listen_fd) {
    // Made before the thread starts, since the thread's first wait already polls it.
    stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

// The thread is joined before the descriptors are closed, as it may be polling them until then. An
// answer in progress is finished first, so the owner must not hold a lock the callback needs.
LineSocketServer::~LineSocketServer() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(stop_fd_, &one, sizeof one);
    thread_.join();
    ::close(listen_fd_);
    ::close(stop_fd_);
}

bool LineSocketServer::wait(int fd) {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    while (::poll(p, 2, -1) < 0 && errno == EINTR) {
    }
    // The event is never read back, so it stays raised: the wait in serve ends on it, and so would
    // any later one in run.
    return !p[1].revents;
}

void LineSocketServer::run() {
    while (wait(listen_fd_)) {
        int conn = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) continue;
        const bool ended = serve(conn);
        ::close(conn);
        // Not called on the stop, when it is the server that ends the connection.
        if (ended && closed_) closed_();
    }
}

bool LineSocketServer::serve(int conn) {
    std::uint8_t req[2];
    std::size_t have = 0;
    while (wait(conn)) {
        ssize_t r = ::recv(conn, req + have, sizeof req - have, 0);
        if (r <= 0) return true;
        have += static_cast<std::size_t>(r);
        // A stream may deliver the two bytes apart; the first is kept until its partner comes.
        if (have < sizeof req) continue;
        have = 0;
        const std::uint8_t lines = answer_(req[0], req[1]);
        // MSG_NOSIGNAL turns a client that has gone into a failed send instead of a SIGPIPE that
        // would end the program.
        if (::send(conn, &lines, 1, MSG_NOSIGNAL) != 1) return true;
    }
    return false;
}

}  // namespace pos::tools
