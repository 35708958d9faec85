// What the fuel pump key keeps between its calls: the fuel state of the last request, the last
// sale line's entry (a completed prepay is rebuilt from it) and the last reply of the file
// server's pump list with its status word.
#pragma once

#include <cstdint>

namespace pos::engine {

struct FuelState {
    std::int16_t state = 0;  // 5 authorize/preset, 6 transaction, 7 clear, 8 stop, 9 resume
    bool entry_kept = false;
    char kept_entry[64] = {};
    std::uint8_t reply[128] = {};
    std::int16_t reply_status = 0;
};

}  // namespace pos::engine
