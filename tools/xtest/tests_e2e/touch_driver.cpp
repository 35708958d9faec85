/*
 * Polls the map file until a condition holds and hands back the map that met it, so touches aim at
 * what was just seen.
 */
#include "tools/xtest/tests_e2e/touch_driver.h"

#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"

namespace pos::xtest {

std::optional<TouchMap> TouchDriver::wait_for(const std::function<bool(const TouchMap&)>& ready, int limit_ms) {
    std::optional<TouchMap> seen;
    const bool held = testsupport::poll_for([&] {
        seen = read_touch_map(map_file_);
        // An unreadable map counts as not ready, so `ready` never gets an empty one.
        return seen && ready(*seen);
    }, limit_ms);
    // After a timeout `seen` may still hold a map that failed `ready`.
    return held ? seen : std::nullopt;
}

std::optional<TouchMap> TouchDriver::wait_for_change(std::uint64_t generation,
                                                     const std::function<bool(const TouchMap&)>& ready) {
    // Strictly newer: after generation 7, map 7 is refused even if `ready` holds, and 8 can pass.
    return wait_for([&](const TouchMap& m) { return m.generation > generation && ready(m); });
}

bool TouchDriver::touch_button(std::string_view caption, std::string_view window) {
    const auto map = wait_for([&](const TouchMap& m) { return m.button(caption, window) != nullptr; });
    return map && touch(*map->button(caption, window));
}

std::string TouchDriver::describe_map() const { return "touch map:\n" + testsupport::read_file(map_file_); }

}  // namespace pos::xtest
