// The fake device libraries' record of the calls they got: a line each, handed to the test and
// emptied in one step.
#pragma once

#include <cstring>
#include <mutex>
#include <string>

namespace pos::shell::testing {

// Copies up to size - 1 bytes of `calls`, terminated, into `out`, empties `calls`; the count.
inline int take_fake_calls(std::mutex& mutex, std::string& calls, char* out, int size) {
    std::lock_guard lock(mutex);
    const int n = static_cast<int>(calls.size()) < size - 1 ? static_cast<int>(calls.size()) : size - 1;
    std::memcpy(out, calls.data(), static_cast<std::size_t>(n));
    out[n] = 0;
    calls.clear();
    return n;
}

}  // namespace pos::shell::testing
