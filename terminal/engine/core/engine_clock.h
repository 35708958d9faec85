// The engine's clock: local time for its date and time fields, a monotonic clock and a sleep
// for its waits. Injected, so that tests pin the date and run waits without real time passing.
#pragma once

#include <cstdint>
#include <ctime>

namespace pos::engine {

class EngineClock {
  public:
    virtual ~EngineClock() = default;
    // The local time broken down (tm_mon 0-11, tm_year since 1900, tm_wday 0 = Sunday).
    virtual std::tm local_time() = 0;
    // Milliseconds that only ever grow; never the wall clock, which may jump or pass midnight.
    virtual std::int64_t monotonic_ms() = 0;
    virtual void sleep_ms(int ms) = 0;
};

// The program's clock: local time from the platform clock (so POS_FAKE_TIME and an injected
// platform clock hold for the engine too), the monotonic clock and a real sleep.
class SystemEngineClock : public EngineClock {
  public:
    std::tm local_time() override;
    std::int64_t monotonic_ms() override;
    void sleep_ms(int ms) override;
};

}  // namespace pos::engine
