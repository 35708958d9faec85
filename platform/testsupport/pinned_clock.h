// Pins the process clock to a local time for the life of the object.
#pragma once

#include "platform/clock.h"

namespace pos::testsupport {

class PinnedClock : public platform::FixedClock {
public:
    PinnedClock(int year, int month, int day, int hour, int minute, int second)
        : FixedClock(platform::make_local_time(year, month, day, hour, minute, second)) {
        platform::set_clock(this);
    }
    ~PinnedClock() override { platform::set_clock(nullptr); }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;
};

}  // namespace pos::testsupport
