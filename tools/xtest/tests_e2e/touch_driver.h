// Drives Pelmora as a person does: waits until its touch map shows what the next step needs,
// then touches it on the X server with real input events.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tools/xtest/tests_e2e/touch_map_file.h"
#include "tools/xtest/tests_e2e/x_display.h"

namespace pos::xtest {

// How long a step may take to show on the screen: generous, since the programs share the machine
// with a parallel test run.
inline constexpr int kScreenLimitMs = 60000;
// How long the program load may take to come to its end (the sign-on, or a box on the way): it
// reads the site's whole data base through the servers, and took over a minute while a parallel
// test run and a build shared the machine.
inline constexpr int kLoadLimitMs = 300000;

class TouchDriver {
  public:
    TouchDriver(XDisplay& x, std::filesystem::path map_file) : x_(x), map_file_(std::move(map_file)) {}

    // The map once `ready` holds for it; nullopt when it did not within `limit_ms`.
    std::optional<TouchMap> wait_for(const std::function<bool(const TouchMap&)>& ready,
                                     int limit_ms = kScreenLimitMs);
    // A map written after the one of `generation` for which `ready` holds.
    std::optional<TouchMap> wait_for_change(std::uint64_t generation, const std::function<bool(const TouchMap&)>& ready);
    // Touches the enabled button of the caption (on `window` when given) once the map shows it;
    // false when it never showed or the touch could not be made.
    bool touch_button(std::string_view caption, std::string_view window = {});
    bool touch(const MapTarget& t, int button = 1) { return x_.touch(t.rect, button); }
    // Digits typed on the keyboard, as a person at a terminal with a keyboard enters them.
    bool type(const std::string& text) { return x_.type(text); }
    // A card swiped on a keyboard reader: its track typed as the reader types it, a character
    // every few milliseconds, not at a person's pace.
    bool swipe(const std::string& track) { return x_.type(track, kReaderDelayMs); }
    static constexpr int kReaderDelayMs = 5;
    // One key of the keyboard by its X key name ("Return", "Escape"): a typed line feed is no
    // Enter key to the windows.
    bool press_key(const std::string& name) { return x_.xdotool({"key", name}).first == 0; }
    // The last whole map, for failure messages.
    std::string describe_map() const;

  private:
    XDisplay& x_;
    std::filesystem::path map_file_;
};

}  // namespace pos::xtest
