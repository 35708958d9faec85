#include "tools/xtest/tests_e2e/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/clock.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"

namespace pos::xtest {

namespace fsys = std::filesystem;
using testsupport::SpawnedProgram;
using testsupport::SpawnOptions;

namespace {

constexpr int kLimitMs = 60000;

// What Xvfb writes on its display fd: the number and a line end. Empty when nothing came.
std::string read_display_number(int fd) {
    std::string got;
    const std::int64_t deadline = platform::monotonic_ms() + kLimitMs;
    while (got.find('\n') == std::string::npos) {
        const std::int64_t left = deadline - platform::monotonic_ms();
        if (left <= 0) return {};
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[32];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return {};  // Xvfb ended before it had a display
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got.substr(0, got.find('\n'));
}

}  // namespace

fsys::path find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        const fsys::path p = fsys::path(dir) / program;
        if (::access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

bool XDisplay::start(const fsys::path& dir) {
    dir_ = dir;
    const fsys::path xvfb = find_on_path("Xvfb");
    if (xvfb.empty()) return false;
    // Xvfb takes the first free display and tells which on this pipe; only the writing end is
    // left open for it.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    ::fcntl(fds[1], F_SETFD, 0);
    SpawnOptions o;
    o.args = {"-displayfd", std::to_string(fds[1]), "-screen", "0",
              std::to_string(width_) + "x" + std::to_string(height_) + "x24", "-nolisten", "tcp"};
    o.output = dir / "xvfb.out";
    const bool started = server_.start(xvfb, o);
    ::close(fds[1]);
    const std::string number = started ? read_display_number(fds[0]) : std::string();
    ::close(fds[0]);
    if (number.empty()) return false;
    name_ = ":" + number;
    return testsupport::poll_for([&] { return xdotool({"getdisplaygeometry"}).first == 0; }, kLimitMs);
}

std::pair<int, std::string> XDisplay::xdotool(const std::vector<std::string>& args) {
    SpawnedProgram tool;
    SpawnOptions o;
    o.args = args;
    o.env_extra = {variable()};
    o.output = dir_ / ("xdotool." + std::to_string(++runs_) + ".out");
    o.capture = SpawnOptions::Capture::kStdoutAndStderr;
    if (!tool.start(find_on_path("xdotool"), o)) return {-1, ""};
    const int code = tool.wait_exit(kLimitMs);
    std::string out = testsupport::read_file(o.output);
    fsys::remove(o.output);
    return {code, out};
}

bool XDisplay::touch(const QRect& r, int button) {
    const QPoint c = r.center();
    // The windows take two clicks a few pixels and less than their double-click time apart
    // (400 ms) as a double click.
    if ((c - last_touch_).manhattanLength() <= 8) {
        std::this_thread::sleep_until(last_touch_at_ + std::chrono::milliseconds(kTouchAgainMs));
    }
    // xdotool's "--sync" waits until the pointer has left where it was, and gives up only after
    // 15 s when it was already there (the same key touched twice running): the pointer first goes
    // a pixel beside the centre, still inside the target, without waiting.
    const int beside = c.x() > r.left() ? c.x() - 1 : c.x() + 1;
    const bool touched =
        xdotool({"mousemove", std::to_string(beside), std::to_string(c.y()), "mousemove", "--sync",
                 std::to_string(c.x()), std::to_string(c.y()), "click", std::to_string(button)})
            .first == 0;
    last_touch_ = c;
    last_touch_at_ = std::chrono::steady_clock::now();
    return touched;
}

bool XDisplay::type(const std::string& text, int delay_ms) {
    return xdotool({"type", "--delay", std::to_string(delay_ms), text}).first == 0;
}

bool XDisplay::screenshot(const fsys::path& png) {
    SpawnedProgram shot;
    SpawnOptions o;
    o.args = {png.string()};
    o.env_extra = {variable()};
    o.output = dir_ / "xshot.out";
    o.capture = SpawnOptions::Capture::kStdoutAndStderr;
    return shot.start(POS_XSHOT, o) && shot.wait_exit(kLimitMs) == 0 && fsys::exists(png);
}

std::string missing_xvfb() {
    if (!find_on_path("Xvfb").empty()) return {};
    return "Xvfb is not installed: tools/dev/ensure-packages.sh installs it (package xvfb)";
}

std::string missing_xdotool() {
    if (!find_on_path("xdotool").empty()) return {};
    return "xdotool is not installed (tools/dev/ensure-packages.sh)";
}

void clear_display_environment() {
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("POS_TOUCH_MAP");
}

}  // namespace pos::xtest
