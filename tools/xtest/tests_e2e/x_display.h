// An X server of the test's own: Xvfb on the display number it finds free itself (so that tests
// running side by side never share a screen), real input events on it through xdotool, and
// pictures of its screen through xshot. Everything is stopped by its process id.
#pragma once

#include <QPoint>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/testsupport/spawned_program.h"

namespace pos::xtest {

// The program's full path when it is on PATH, else empty.
std::filesystem::path find_on_path(const std::string& program);
// Why an X test is skipped here ("Xvfb is not installed: ..."); empty when Xvfb is there.
std::string missing_xvfb();
// Why an X test fails at once here; empty when xdotool is there.
std::string missing_xdotool();
// Leaves the programs a test starts with no display, platform or touch map of the test's own
// environment: each gets the ones the test gives it.
void clear_display_environment();

class XDisplay {
  public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // The screen's size for the next start (kWidth x kHeight unless set).
    void set_screen_size(int width, int height) {
        width_ = width;
        height_ = height;
    }
    int width() const { return width_; }
    int height() const { return height_; }

    // Starts Xvfb with a screen of width() x height() x 24 and waits until it takes clients; its
    // output goes to `dir`/xvfb.out. False when it did not come up.
    bool start(const std::filesystem::path& dir);
    // ":N"
    const std::string& name() const { return name_; }
    // "DISPLAY=:N", for a program's environment.
    std::string variable() const { return "DISPLAY=" + name_; }
    // The folder of its output and of its tools' (xvfb.out, xshot.out).
    const std::filesystem::path& dir() const { return dir_; }

    // xdotool with these arguments on this display: its exit code and what it printed.
    std::pair<int, std::string> xdotool(const std::vector<std::string>& args);
    // A finger's touch at the centre of `r`: the pointer moves there, then the button goes down
    // and up (button 3 is the mouse's right button). A touch where the last one was comes no
    // sooner than kTouchAgainMs after it, as a second touch and not the second click of a double
    // click.
    bool touch(const QRect& r, int button = 1);
    static constexpr int kTouchAgainMs = 600;
    // Keys typed on the keyboard, one key event each, `delay_ms` apart, into the window under the
    // pointer.
    bool type(const std::string& text, int delay_ms = 60);
    // The whole screen as a PNG (xshot); false when no picture was written.
    bool screenshot(const std::filesystem::path& png);

  private:
    testsupport::SpawnedProgram server_{2000};
    std::filesystem::path dir_;
    std::string name_;
    int runs_ = 0;
    int width_ = kWidth;
    int height_ = kHeight;
    QPoint last_touch_{-1000, -1000};
    std::chrono::steady_clock::time_point last_touch_at_{};
};

}  // namespace pos::xtest
