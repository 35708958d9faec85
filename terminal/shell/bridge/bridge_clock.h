// How the engine side of the bridge waits: for a request's completion within the request's wait,
// and between two polls of an empty input queue. Tests pin it, so that a wait is checked by the
// time it asks for and not by the time it takes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "terminal/shell/bridge/key_arrival.h"

namespace pos::shell {

class BridgeClock {
  public:
    virtual ~BridgeClock() = default;
    // Waits on cv (lock held) until done() holds or timeout_ms has passed; no timeout waits until
    // done() holds. Returns done().
    virtual bool wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                      std::optional<std::int64_t> timeout_ms, const std::function<bool()>& done) = 0;
    // The engine's pause after it found the input queue empty.
    virtual void pause_ms(int ms) = 0;
    // The same pause on the input queue itself: it ends as soon as a byte comes after `seen`
    // arrivals. A clock that only counts its pauses takes it as a pause.
    virtual void wait_for_key(const KeyArrival& keys, std::uint64_t seen, int ms) {
        (void)keys;
        (void)seen;
        pause_ms(ms);
    }
};

// The monotonic clock of the machine.
class SteadyBridgeClock : public BridgeClock {
  public:
    bool wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::optional<std::int64_t> timeout_ms,
              const std::function<bool()>& done) override;
    void pause_ms(int ms) override;
    void wait_for_key(const KeyArrival& keys, std::uint64_t seen, int ms) override;
};

}  // namespace pos::shell
