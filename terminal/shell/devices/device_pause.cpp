/*
 * Blocks the calling thread for a positive wait; zero or less returns at once.
 */
#include "terminal/shell/devices/device_pause.h"

#include <chrono>
#include <thread>

namespace pos::shell {

void SleepingDevicePause::pause_ms(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace pos::shell
