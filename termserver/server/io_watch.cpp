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
    auto it = entries_.find(fd);
    if (it != entries_.end() && it->second.serial != serial) {
        // The descriptor was closed and its number given to another socket: closing it took it
        // out of the set (unless the set still holds it; then it goes now).
        control(EPOLL_CTL_DEL, fd, 0);
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        if (events == 0) return;
        control(EPOLL_CTL_ADD, fd, events);
        entries_[fd] = Entry{serial, events, round_};
        return;
    }
    if (events == 0) {
        control(EPOLL_CTL_DEL, fd, 0);
        entries_.erase(it);
        return;
    }
    if (it->second.events != events) control(EPOLL_CTL_MOD, fd, events);
    it->second.events = events;
    it->second.round = round_;
}

bool IoWatch::wait(int timeout_ms, std::vector<Ready>& ready) {
    ready.clear();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.round != round_) {
            control(EPOLL_CTL_DEL, it->first, 0);  // fails harmlessly for a descriptor already closed
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++round_;
    if (epoll_ < 0) return false;
    epoll_event events[64];
    const int n = ::epoll_wait(epoll_, events, 64, timeout_ms);
    if (n < 0) return errno == EINTR;  // a signal: the loop goes round at once
    for (int i = 0; i < n; ++i) {
        auto it = entries_.find(events[i].data.fd);
        if (it == entries_.end()) continue;
        const std::uint32_t e = events[i].events;
        ready.push_back({it->second.serial, (e & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0, (e & EPOLLOUT) != 0});
    }
    return true;
}

}  // namespace pos::ts
