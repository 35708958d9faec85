/*
 * Decodes a clock record, checks its fields and sets the machine's clock from it. The three steps
 * are separate, and set_local_time does not check ranges itself, so callers run valid_system_time
 * first.
 */
#include "terminal/shell/settings/system_time.h"

#include <cerrno>
#include <ctime>

#include "platform/byte_order.h"
#include "platform/clock.h"

namespace pos::shell {

// The record must have 16 readable bytes; the day of the week at offset 4 is skipped.
SystemTime read_system_time(const std::uint8_t* r) {
    using platform::get_u16;
    SystemTime t;
    t.year = get_u16(r + system_time::kYear);
    t.month = get_u16(r + system_time::kMonth);
    t.day = get_u16(r + system_time::kDay);
    t.hour = get_u16(r + system_time::kHour);
    t.minute = get_u16(r + system_time::kMinute);
    t.second = get_u16(r + system_time::kSecond);
    t.milliseconds = get_u16(r + system_time::kMilliseconds);
    return t;
}

bool valid_system_time(const SystemTime& t) {
    // The month has to be in range before it indexes kDays below.
    if (t.year < 1980 || t.year > 2099 || t.month < 1 || t.month > 12 || t.day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    const int days = kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
    return t.day <= days && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
           t.second <= 59 && t.milliseconds >= 0 && t.milliseconds <= 999;
}

bool SystemClockSetter::set_local_time(const SystemTime& t) {
    std::time_t when = platform::make_local_time(t.year, t.month, t.day, t.hour, t.minute, t.second);
    if (when == static_cast<std::time_t>(-1)) {
        // Gives a failed conversion an errno, as a refused clock_settime does.
        errno = EINVAL;
        return false;
    }
    // Milliseconds become nanoseconds: 250 gives 250000000.
    timespec ts{when, static_cast<long>(t.milliseconds) * 1000000L};
    return ::clock_settime(CLOCK_REALTIME, &ts) == 0;
}

}  // namespace pos::shell
