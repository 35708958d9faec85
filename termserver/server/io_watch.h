// The sockets the terminal server's loop waits on, kept in one epoll set from round to round.
//
// poll() hands the kernel every socket on each call, and the kernel hooks the process onto each
// of them and off again: a round that relays one frame pays for every connection of the site.
// The epoll set keeps what was asked last; a round changes only the sockets whose wanted events
// changed. Level-triggered, so a socket is reported for as long as it is readable (or writable),
// as poll() reported it.
//
// Each round the caller names every socket it wants to hear of (watch), then waits (wait); a
// socket not named in a round is dropped from the set, and one that is named with no events is
// not waited on (not even for a hang-up), as poll() skips an entry with no events. A socket is
// named by its descriptor and a serial number of its own: a descriptor closed and given to a new
// socket (which closing took out of the set) is told apart by its serial.
#pragma once

#include <cstdint>
#include <vector>

namespace pos::ts {

class IoWatch {
  public:
    struct Ready {
        std::uint64_t serial;
        bool readable;  // readable, hung up or failed: a read will say which
        bool writable;
    };

    IoWatch();
    ~IoWatch();
    IoWatch(const IoWatch&) = delete;
    IoWatch& operator=(const IoWatch&) = delete;

    // This round wants `fd` (of the socket `serial`) for reading and/or writing.
    void watch(int fd, std::uint64_t serial, bool read, bool write);
    // Drops what was not named this round, waits up to `timeout_ms` and fills `ready`; the next
    // round starts. False when the wait itself failed (it is then as if nothing was ready).
    bool wait(int timeout_ms, std::vector<Ready>& ready);
    // Drops what was not named this round and starts the next one without waiting: the set then
    // holds exactly what this round named, for a loop that waits on fd() itself.
    void settle();
    // The epoll descriptor: readable while any socket of the set is ready.
    int fd() const { return epoll_; }

    // System calls that changed the set (for the tests: a round that wants what the last one
    // wanted changes nothing).
    std::uint64_t changes() const { return changes_; }

  private:
    struct Entry {
        std::uint64_t serial = 0;
        std::uint32_t events = 0;  // 0: not in the set
        std::uint64_t round = 0;
    };
    void control(int op, int fd, std::uint32_t events);

    int epoll_ = -1;
    std::uint64_t round_ = 1;
    std::uint64_t changes_ = 0;
    std::vector<Entry> entries_;  // by descriptor: what the set holds
};

}  // namespace pos::ts
