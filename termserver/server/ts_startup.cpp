/*
 * Guards the start with named locks, one for this program and one for each sibling asked about,
 * and reads the test switch. The lock functions return nullopt to go on or the message to show.
 */
#include "termserver/server/ts_startup.h"

#include <chrono>
#include <thread>

namespace pos::ts {

std::optional<std::string> take_single_instance(platform::SingleInstance& lock) {
    if (lock.acquire("OnlyOneTKV_TS")) return std::nullopt;
    // An error text means the lock itself failed; without one, another instance holds it.
    if (!lock.error().empty()) return "Cannot create OnlyOneTKV_TS semaphore";
    return "TKV_TS is already Running";
}

std::optional<std::string> wait_for_sibling_exit(const std::string& program, const SiblingProbe& probe) {
    const std::string name = "OnlyOne" + program;
    for (int attempt = 1; attempt <= probe.tries; ++attempt) {
        if (!platform::SingleInstance::is_held(name)) return std::nullopt;
        // No sleep follows the last probe: 21 tries at 500 ms wait 20 times, about 10 seconds.
        if (attempt == probe.tries) break;
        if (probe.sleep) {
            probe.sleep(probe.interval_ms);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(probe.interval_ms));
        }
    }
    return program + " must be shutdown before TKV_TS can start";
}

bool has_test_switch(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    // A substring search, so "-TESTING" also counts, but "-test" does not.
    return line.find("-TEST") != std::string::npos;
}

}  // namespace pos::ts
