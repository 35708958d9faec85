// How long the modem's "second" is. The modem counts its waits in whole seconds (30 s for a
// result, 60 s of DTR cycling in a hang-up) and its pauses and port time-outs in milliseconds;
// a test shortens all of them together by making a second shorter, so that the modem behaves
// the same, only faster. The programs keep the real second.
#pragma once

#include <algorithm>
#include <cstdint>

namespace pos::cr {

struct ModemTiming {
    std::int64_t ms_per_second = 1000;

    // `ms` of real modem time on this clock.
    std::int64_t scaled(std::int64_t ms) const {
        return std::max<std::int64_t>(0, ms * ms_per_second / 1000);
    }
    std::int64_t seconds(int s) const { return static_cast<std::int64_t>(s) * ms_per_second; }
};

}  // namespace pos::cr
