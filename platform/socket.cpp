/*
 * Opens, connects and accepts IPv4 stream sockets and moves bytes over them, turning a failed
 * system call into a Winsock code plus the errno behind it. A server calls listen and then accept,
 * which hands out further sockets; a client calls connect, or start_connect, wait and
 * finish_connect when it must not block. These paths share one descriptor, -1 when there is none,
 * and a blocking flag that outlives it and is applied to the next descriptor opened. Outcomes are
 * recorded through ok and fail, so a caller must read the error before its next call overwrites
 * it.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/clock.h"

namespace pos::platform {
namespace {

// Reads the flags first so that only O_NONBLOCK changes and the other status flags survive.
bool set_nonblock(int fd, bool on) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

// 0, or the Winsock code of the failure.
int resolve(const std::string& host, std::uint16_t port, sockaddr_in* out) {
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(port);
    if (host.empty()) return kWsaEinval;
    // A dotted address is settled here without the resolver; anything else goes to getaddrinfo,
    // and only the first of its answers is used.
    if (inet_pton(AF_INET, host.c_str(), &out->sin_addr) == 1) return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;  // the programs speak IPv4 only, and so does the listener
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return kWsaHostNotFound;
    sockaddr_in found{};
    std::memcpy(&found, res->ai_addr, sizeof found);
    freeaddrinfo(res);
    out->sin_addr = found.sin_addr;
    return 0;
}

// Waits for `events` until the monotonic deadline (-1: none). 1 ready, 0 time-out, -1 errno set.
int poll_until(int fd, short events, long long deadline) {
    for (;;) {
        int ms = -1;
        if (deadline >= 0) {
            // The time left is worked out anew after a signal, so interruptions do not stretch the
            // wait: with a deadline of 5000 and a signal at 3200, the next poll gets 1800 ms.
            long long left = deadline - monotonic_ms();
            ms = left < 0 ? 0 : static_cast<int>(left);
        }
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, ms);
        if (r >= 0) return r > 0 ? 1 : 0;
        if (errno != EINTR) return -1;
    }
}

}  // namespace

TcpSocket::~TcpSocket() { close(); }

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
TcpSocket::TcpSocket(TcpSocket&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      blocking_(o.blocking_),
      source_address_(std::move(o.source_address_)),
      last_error_(o.last_error_),
      last_errno_(o.last_errno_) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& o) noexcept {
    // Without this test a self-move would close the very descriptor it is meant to keep.
    if (this != &o) {
        close();
        fd_ = std::exchange(o.fd_, -1);
        blocking_ = o.blocking_;
        source_address_ = std::move(o.source_address_);
        last_error_ = o.last_error_;
        last_errno_ = o.last_errno_;
    }
    return *this;
}

bool TcpSocket::ok() {
    last_error_ = 0;
    last_errno_ = 0;
    return true;
}

// The constant false lets a caller record a failure and return it in one statement. err is 0 where
// no errno lies behind the code, as for a host name that does not resolve.
bool TcpSocket::fail(int wsa, int err) {
    last_error_ = wsa;
    last_errno_ = err;
    return false;
}

bool TcpSocket::open_stream() {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return fail_errno(errno);
    if (!blocking_ && !set_nonblock(fd_, true)) {
        // Saved first, because close() may overwrite errno before it is recorded.
        int e = errno;
        close();
        return fail_errno(e);
    }
    return true;
}

// Leaves blocking_ and source_address_ alone, so the next socket opened takes the same settings. A
// second call finds -1 and does nothing.
void TcpSocket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TcpSocket::listen(std::uint16_t port, int backlog, const std::string& address) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!address.empty()) {
        // Resolved before open_stream, which closes the present socket: a bad address leaves that
        // socket as it was.
        if (int e = resolve(address, port, &sa)) return fail(e, 0);
    }
    if (!open_stream()) return false;
    // A restarted server must get its port back while old connections linger in TIME_WAIT;
    // on Linux this never lets two listeners share a port.
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd_, backlog) != 0) {
        int e = errno;
        close();
        return fail_errno(e);
    }
    return ok();
}

bool TcpSocket::accept(TcpSocket* client) {
    if (fd_ < 0) return fail(kWsaEnotsock, EBADF);
    int c;
    do {
        c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    } while (c < 0 && errno == EINTR);
    if (c < 0) return fail_errno(errno);
    // As with Winsock, the new socket takes the listener's mode.
    TcpSocket s(c);
    s.blocking_ = blocking_;
    // On failure s closes the accepted descriptor as it goes out of scope, and *client is not
    // touched. On success the move closes whatever *client held before.
    if (!blocking_ && !set_nonblock(c, true)) return fail_errno(errno);
    *client = std::move(s);
    return ok();
}

bool TcpSocket::start_connect(const std::string& host, std::uint16_t port) {
    sockaddr_in sa{};
    if (int e = resolve(host, port, &sa)) return fail(e, 0);
    if (!open_stream()) return false;
    if (!source_address_.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, source_address_.c_str(), &local.sin_addr) != 1) {
            close();
            return fail_errno(EINVAL);
        }
        // The port in local is 0, so the kernel picks the source port and only the address is
        // fixed.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            const int e = errno;
            close();
            return fail_errno(e);
        }
    }
    int r;
    do {
        r = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    } while (r != 0 && errno == EINTR && blocking_);
    if (r == 0) return ok();
    int e = errno;
    // The socket stays open here, unlike on the failures below, because the kernel goes on
    // connecting in the background and finish_connect needs the descriptor to learn the outcome.
    if (e == EINPROGRESS || e == EINTR) return fail(kWsaEwouldblock, EINPROGRESS);
    close();
    return fail_errno(e);
}

bool TcpSocket::finish_connect() {
    if (fd_ < 0) return fail(kWsaEnotsock, EBADF);
    int err = 0;
    socklen_t len = sizeof err;
    // SO_ERROR hands over the result of the attempt and clears it, so a failure can be read only
    // once; the socket is then closed.
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return fail_errno(errno);
    if (err != 0) {
        close();
        return fail_errno(err);
    }
    sockaddr_in peer{};
    socklen_t plen = sizeof peer;
    // No pending error does not yet prove a connection: ENOTCONN here means that the attempt is
    // still under way.
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &plen) != 0)
        return errno == ENOTCONN ? fail(kWsaEwouldblock, EINPROGRESS) : fail_errno(errno);
    return ok();
}

bool TcpSocket::connect(const std::string& host, std::uint16_t port, int timeout_ms) {
    const bool was_blocking = blocking_;
    // The attempt runs non-blocking so that poll can limit its time. blocking_ is put back right
    // after the start, the descriptor itself only once the connection is made.
    blocking_ = false;
    bool made = start_connect(host, port);
    blocking_ = was_blocking;
    if (!made && last_error_ != kWsaEwouldblock) return false;
    if (!made) {
        // With no limit, poll returns when the kernel itself gives up, and finish_connect then
        // reads the reason.
        long long deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
        int r = poll_until(fd_, POLLOUT, deadline);
        if (r <= 0) {
            // A time-out of poll sets no errno, so one is supplied.
            int e = r == 0 ? ETIMEDOUT : errno;
            close();
            return fail_errno(e);
        }
        if (!finish_connect()) {
            if (last_error_ == kWsaEwouldblock) {  // writable yet not connected: treat as refused
                close();
                return fail_errno(ECONNREFUSED);
            }
            return false;
        }
    }
    if (was_blocking && !set_nonblock(fd_, false)) {
        int e = errno;
        close();
        return fail_errno(e);
    }
    return ok();
}

bool TcpSocket::set_blocking(bool blocking) {
    // The descriptor is changed first, so blocking_ never records a mode that was refused. With no
    // socket open the mode is just kept for open_stream.
    if (fd_ >= 0 && !set_nonblock(fd_, !blocking)) return fail_errno(errno);
    blocking_ = blocking;
    return ok();
}

long TcpSocket::send(const void* buf, std::size_t n) {
    // The comma drops the false from fail and returns -1, since 0 would be a valid byte count.
    if (fd_ < 0) return fail(kWsaEnotsock, EBADF), -1;
    ssize_t r;
    do {
        r = ::send(fd_, buf, n, MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return fail_errno(errno), -1;
    ok();
    return r;
}

bool TcpSocket::send_all(const void* buf, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(buf);
    while (n > 0) {
        // A short send moves the window on: if 4 of 10 bytes are taken, the next round offers the
        // remaining 6. With n of 0 the loop is skipped and the call succeeds without touching the
        // socket.
        long r = send(p, n);
        if (r < 0) {
            if (last_error_ != kWsaEwouldblock) return false;
            if (poll_until(fd_, POLLOUT, -1) < 0) return fail_errno(errno);
            continue;
        }
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return ok();
}

long TcpSocket::recv(void* buf, std::size_t n) {
    if (fd_ < 0) return fail(kWsaEnotsock, EBADF), -1;
    ssize_t r;
    do {
        r = ::recv(fd_, buf, n, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return fail_errno(errno), -1;
    ok();
    return r;
}

long TcpSocket::bytes_pending() {
    if (fd_ < 0) return fail(kWsaEnotsock, EBADF), -1;
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) != 0) return fail_errno(errno), -1;
    ok();
    return n;
}

bool TcpSocket::wait(bool* readable, bool* writable, int timeout_ms) {
    const bool want_read = readable != nullptr, want_write = writable != nullptr;
    if (readable) *readable = false;
    if (writable) *writable = false;
    if (fd_ < 0) return fail(kWsaEnotsock, EBADF);
    short events = (want_read ? POLLIN : 0) | (want_write ? POLLOUT : 0);
    long long deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
    pollfd p{fd_, events, 0};
    int r;
    for (;;) {
        int ms = -1;
        if (deadline >= 0) {
            long long left = deadline - monotonic_ms();
            ms = left < 0 ? 0 : static_cast<int>(left);
        }
        r = poll(&p, 1, ms);
        if (r >= 0 || errno != EINTR) break;
    }
    if (r < 0) return fail_errno(errno);
    // Recorded before the time-out test, so that false with code 0 means nothing came, and false
    // with another code means poll failed.
    ok();
    if (r == 0) return false;
    // A hang-up or an error shows as readable: the recv that follows tells which.
    if (want_read) *readable = p.revents & (POLLIN | POLLHUP | POLLERR);
    if (want_write) *writable = p.revents & (POLLOUT | POLLERR);
    return true;
}

bool TcpSocket::shutdown_send() {
    if (fd_ < 0) return fail(kWsaEnotsock, EBADF);
    if (::shutdown(fd_, SHUT_WR) != 0) return fail_errno(errno);
    return ok();
}

// Being const, this and the peer queries below leave last_error() as it was; 0 or an empty string
// is their only sign of failure.
std::uint16_t TcpSocket::local_port() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

std::string TcpSocket::peer_address() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (fd_ < 0 || getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return {};
    char buf[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &sa.sin_addr, buf, sizeof buf) ? std::string(buf) : std::string();
}

std::uint16_t TcpSocket::peer_port() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (fd_ < 0 || getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

bool TcpSocket::peer_is_local() const {
    // An unknown peer gives an empty address and so counts as not local.
    std::string a = peer_address();
    return !a.empty() && is_local_address(a);
}

}  // namespace pos::platform
