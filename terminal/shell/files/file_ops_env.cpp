/*
 * Gives the file operations their clock, from the process clock, a thread sleep and a monotonic
 * counter, and formats their trace lines.
 */
#include "terminal/shell/files/file_ops_env.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "platform/clock.h"

namespace pos::shell {

std::time_t SystemFileOpsClock::now() const {
    return platform::clock().now();
}

void SystemFileOpsClock::sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t SystemFileOpsClock::elapsed_ms() const {
    return platform::monotonic_ms();
}

void FileOpsEnv::trace_line(const char* format, ...) {
    if (!trace.tracing()) return;
    // A longer line is cut to 319 characters; vsnprintf still ends it with a zero.
    char line[320];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    trace.trace(line);
}

}  // namespace pos::shell
