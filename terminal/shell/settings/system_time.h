// Request 19's clock setting: the engine sends a SYSTEMTIME record (eight little-endian 16-bit
// fields). The fields are checked before anything is set, and the clock is set only where the
// system lets this program set it; no command is ever run for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::shell {

namespace system_time {
inline constexpr std::size_t kYear = 0;
inline constexpr std::size_t kMonth = 2;
inline constexpr std::size_t kDayOfWeek = 4;
inline constexpr std::size_t kDay = 6;
inline constexpr std::size_t kHour = 8;
inline constexpr std::size_t kMinute = 10;
inline constexpr std::size_t kSecond = 12;
inline constexpr std::size_t kMilliseconds = 14;
inline constexpr std::size_t kSize = 16;
}  // namespace system_time

struct SystemTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

SystemTime read_system_time(const std::uint8_t* record);
// A date from 1980 to 2099 that exists and a time of day; the day of the week is not looked at.
bool valid_system_time(const SystemTime& t);

class ClockSetter {
  public:
    virtual ~ClockSetter() = default;
    // Sets the machine's local time; false (errno kept) when the system refuses.
    virtual bool set_local_time(const SystemTime& t) = 0;
};

// The machine's clock, through clock_settime (which needs the right to set it).
class SystemClockSetter : public ClockSetter {
  public:
    bool set_local_time(const SystemTime& t) override;
};

}  // namespace pos::shell
