/*
 * Runs a Unix socket server on one background thread, which polls a stop eventfd, the listening
 * socket and the open connections. Received bytes gather in each connection's buffer until
 * payment::parse yields whole messages, and these go to the handlers one at a time, so a slow
 * handler delays the other connections too. The connection map needs no lock: the destructor
 * touches it only after joining the thread.
 */
#include "tools/modemsim/payment_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace pos::modemsim {

namespace {
// Libraries at once; a connection beyond them is closed at once.
constexpr std::size_t kMostConnections = 32;

}  // namespace

std::unique_ptr<PaymentServer> PaymentServer::listen(const std::string& socket_path, Handlers handlers,
                                                     std::string* error) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL: with a 108-byte sun_path the longest accepted
    // is 107.
    if (socket_path.size() >= sizeof addr.sun_path) {
        *error = "the socket path is too long: " + socket_path;
        return nullptr;
    }
    std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return nullptr;
    }
    ::unlink(socket_path.c_str());
    // The socket carries card numbers: made without access for others from the start.
    const mode_t old_mask = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old_mask);
    if (!bound || ::listen(fd, 8) != 0) {
        *error = "cannot listen at " + socket_path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<PaymentServer>(new PaymentServer(fd, std::move(handlers)));
}

PaymentServer::PaymentServer(int listen_fd, Handlers handlers)
    : handlers_(std::move(handlers)), listen_fd_(listen_fd), stop_fd_(eventfd(0, EFD_CLOEXEC)) {
    // Started in the body, once the handlers and both descriptors that run() uses are set.
    thread_ = std::thread([this] { run(); });
}

// Wakes poll through the eventfd and joins before closing anything, since run() uses these
// descriptors to its end. Sends still held are dropped without a gave_up call.
PaymentServer::~PaymentServer() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(stop_fd_, &one, sizeof one);
    thread_.join();
    for (auto& [fd, c] : connections_) ::close(fd);
    ::close(listen_fd_);
    ::close(stop_fd_);
}

void PaymentServer::run() {
    for (;;) {
        std::vector<pollfd> p = {{stop_fd_, POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        for (const auto& [fd, c] : connections_) p.push_back({fd, POLLIN, 0});
        if (::poll(p.data(), p.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[0].revents) return;
        // Accepting comes before serving: the polled connections are all still open here, so the
        // new descriptor cannot share a number with one in `p` and be served on stale revents.
        if (p[1].revents & POLLIN) accept_one();
        for (std::size_t i = 2; i < p.size(); ++i) {
            if (!p[i].revents) continue;
            auto it = connections_.find(p[i].fd);
            if (it != connections_.end() && !serve(it->first, it->second)) close_connection(it->first, true);
        }
    }
}

void PaymentServer::accept_one() {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (connections_.size() >= kMostConnections) {
        ::close(fd);
        return;
    }
    connections_[fd] = Connection{};
}

// Does one recv per wake-up; poll reports again whatever is left in the socket. One read may bring
// part of a message or several, so the loop runs until parse asks for more.
bool PaymentServer::serve(int fd, Connection& c) {
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    c.in.append(buf, static_cast<std::size_t>(n));
    for (;;) {
        payment::Message m;
        std::size_t used = 0;
        const payment::Parsed parsed = payment::parse(c.in, &m, &used);
        if (parsed == payment::Parsed::kMore) return true;
        if (parsed == payment::Parsed::kBad || c.held) return false;  // nothing more comes after a held send
        c.in.erase(0, used);
        payment::Answer answer;
        if (m.op == payment::kCreate) {
            answer.code = handlers_.create() ? 0 : payment::kNoProcessor;
        } else {
            SendOutcome out = handlers_.send(m);
            if (out.hold) {
                c.held = true;
                c.ticket = out.ticket;
                // Keeps looking at the buffer: a whole message already queued behind the held send
                // closes the connection, while a partial one leaves it open.
                continue;
            }
            answer = std::move(out.answer);
        }
        if (!payment::write_all(fd, payment::encode(answer))) return false;
    }
}

void PaymentServer::close_connection(int fd, bool library_left) {
    auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    // Must come before the erase, as the ticket lives in the map entry.
    if (library_left && it->second.held) handlers_.gave_up(it->second.ticket);
    connections_.erase(it);
    ::close(fd);
}

}  // namespace pos::modemsim
