// The signal between the input queue and the engine's wait on it: the window side counts every
// byte it puts into the queue; the engine, finding the queue empty, waits for the count to move
// past what it was before it asked, so a byte that came between its poll and its wait is not
// slept through.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pos::shell {

class KeyArrival {
  public:
    // Window thread: a byte was put into the input queue.
    void notify();
    // Any thread: the bytes put so far.
    std::uint64_t arrivals() const;
    // Engine thread: waits until a byte comes after `seen` arrivals, at most `ms`. True when one
    // came.
    bool wait_after(std::uint64_t seen, int ms) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::uint64_t arrivals_ = 0;
};

}  // namespace pos::shell
