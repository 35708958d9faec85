// The document's print status record: what the last print or drawer-status request did.
#pragma once

#include <cstdint>

namespace pos::shell {

struct PrintStatus {
    std::int32_t last_write = 0;       // non-zero: the last write call succeeded
    std::int32_t bytes_written = 0;
    std::int32_t bytes_requested = 0;
    std::int32_t failed = 0;           // 1: the print failed; what requests 11 and 87 answer
};

}  // namespace pos::shell
