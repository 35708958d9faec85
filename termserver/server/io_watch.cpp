#include "termserver/server/io_watch.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

namespace pos::ts {

IoWatch::IoWatch() : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {}

IoWatch::~IoWatch() {
    if (epoll_ >= 0) ::close(epoll_);
}

void IoWatch::control(int op, int fd, std::uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    ++changes_;
    ::epoll_ctl(epoll_, op, fd, &ev);
}

void IoWatch::watch(int fd, std::uint64_t serial, bool read, bool write) {
    if (fd < 0) return;
    const std::uint32_t events = (read ? EPOLLIN : 0u) | (write ? EPOLLOUT : 0u);
    if (static_cast<std::size_t>(fd) >= entries_.size()) entries_.resize(static_cast<std::size_t>(fd) + 1);
    Entry& e = entries_[static_cast<std::size_t>(fd)];
    if (e.events != 0 && e.serial != serial) {
        // The descriptor was closed and its number given to another socket: closing it took it
        // out of the set (unless the set still holds it; then it goes now).
        control(EPOLL_CTL_DEL, fd, 0);
        e = Entry{};
    }
    if (e.events == 0) {
        if (events == 0) return;
        control(EPOLL_CTL_ADD, fd, events);
        e = Entry{serial, events, round_};
        return;
    }
    if (events == 0) {
        control(EPOLL_CTL_DEL, fd, 0);
        e = Entry{};
        return;
    }
    if (e.events != events) control(EPOLL_CTL_MOD, fd, events);
    e.events = events;
    e.round = round_;
}

void IoWatch::settle() {
    for (std::size_t fd = 0; fd < entries_.size(); ++fd) {
        Entry& e = entries_[fd];
        if (e.events != 0 && e.round != round_) {
            // Fails harmlessly for a descriptor already closed.
            control(EPOLL_CTL_DEL, static_cast<int>(fd), 0);
            e = Entry{};
        }
    }
    ++round_;
}

bool IoWatch::wait(int timeout_ms, std::vector<Ready>& ready) {
    ready.clear();
    settle();
    if (epoll_ < 0) return false;
    epoll_event events[64];
    const int n = ::epoll_wait(epoll_, events, 64, timeout_ms);
    if (n < 0) return errno == EINTR;  // a signal: the loop goes round at once
    for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd < 0 || static_cast<std::size_t>(fd) >= entries_.size()) continue;
        const Entry& e = entries_[static_cast<std::size_t>(fd)];
        if (e.events == 0) continue;
        const std::uint32_t got = events[i].events;
        ready.push_back({e.serial, (got & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0, (got & EPOLLOUT) != 0});
    }
    return true;
}

}  // namespace pos::ts
