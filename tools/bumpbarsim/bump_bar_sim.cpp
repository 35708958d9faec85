/*
 * Simulates a bump bar on a pseudo-terminal. start() claims the port for the site, makes the
 * terminal, opens the line socket and only then names both in the registry; stop() undoes this.
 * Words go out through send() to the terminal's master side, while modem line requests come in
 * through answer() on the line server's thread. Both leave notices in one queue guarded by mu_,
 * which look() empties for the person watching. start(), stop() and send() use the terminal and
 * the started flag without that lock, so they belong on one thread.
 */
#include "tools/bumpbarsim/bump_bar_sim.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/serial/serial_line_bridge.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/serial_names.h"
#include "platform/serial_settings.h"
#include "tools/printersim/line_socket_server.h"
#include "tools/printersim/sim_pty.h"

namespace pos::tools {

namespace {

// The port's name is appended, so bars on COM7 and COM8 run side by side while a second one on
// COM7 is refused.
constexpr char kInstancePrefix[] = "OnlyOnebumpbarsim-";
// A port that reads nothing fills the pseudo-terminal's queue; a word that still finds no room
// after this long is refused rather than hanging the console.
constexpr int kSendLimitMs = 2000;
constexpr int kHighestPort = 255;

}  // namespace

std::optional<std::string> bump_bar_port_name(std::string_view name) {
    const std::string port = platform::serial_port_name(name);
    // The start is clamped to the size because substr throws past the end; a name shorter than
    // three characters gives empty digits instead.
    const std::string_view digits = std::string_view(port).substr(std::min<std::size_t>(3, port.size()));
    // Refusing a leading zero rules out COM0 and keeps one spelling for each port: COM07 would
    // otherwise get file names of its own beside those of COM7.
    if (port.rfind("COM", 0) != 0 || digits.empty() || digits.front() == '0') return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // from_chars stops at the first character it cannot use: "7x" parses as 7 with end at the x,
    // which the comparison refuses. A number too large for an int shows in ec.
    if (ec != std::errc() || end != digits.data() + digits.size() || n > kHighestPort) return std::nullopt;
    return port;
}

std::string bumpbarsim_device_name(const std::string& port) {
    return "run/bumpbarsim-" + port + ".tty";
}

std::string bumpbarsim_lines_name(const std::string& port) {
    return "run/bumpbarsim-" + port + ".lines";
}

// A bad name is kept as an empty port, which start() refuses with a message.
BumpBarSim::BumpBarSim(std::string_view port) : port_(bump_bar_port_name(port).value_or("")) {}

BumpBarSim::~BumpBarSim() {
    stop();
}

bool BumpBarSim::fail(const std::string& why) {
    // stop() leaves error_ alone, so the caller still finds the reason after the cleanup.
    error_ = why;
    stop();
    return false;
}

bool BumpBarSim::start(std::ostream& out) {
    if (started_) return true;
    if (port_.empty()) {
        error_ = "no such port: the bump bar is on a port COM1 to COM255";
        return false;
    }
    const std::filesystem::path root = platform::site_root();
    std::error_code ec;
    // The device link and the socket both lie in run/, so it has to exist before either is made.
    std::filesystem::create_directories(root / "run", ec);
    if (!instance_.acquire(kInstancePrefix + port_)) {
        error_ = instance_.error().empty()
                     ? "bumpbarsim is already running for " + port_ + " of the site " + root.string()
                     : instance_.error();
        return false;
    }
    // Set before the steps that can fail: stop(), which fail() calls, returns at once while this
    // is false and would leave a half-made port behind.
    started_ = true;
    pty_ = std::make_unique<SimPty>();
    if (!pty_->ok()) return fail("cannot make a pseudo-terminal for " + port_ + ": " + pty_->error());
    // The line socket first, the device's name after it: a port that finds the device finds the
    // socket that keeps its lines too.
    const std::string device = bumpbarsim_device_name(port_), lines = bumpbarsim_lines_name(port_);
    socket_path_ = (root / lines).string();
    server_ = LineSocketServer::listen(
        socket_path_, [this](std::uint8_t op, std::uint8_t value) { return answer(op, value); });
    if (!server_) return fail("cannot serve the line socket " + socket_path_);
    std::string error;
    if (!naming_.link(pty_->slave_path(), root / device, error)) return fail(error);
    if (!naming_.set(port_ + serial::kLinesValueSuffix, lines) || !naming_.set(port_, device))
        return fail("cannot write the registry of " + root.string());
    out << port_ << ": bump bar, device " << pty_->slave_path() << "\n";
    return true;
}

void BumpBarSim::stop() {
    if (!started_) return;
    started_ = false;
    // The names go first, so that no port is led to a device about to vanish. The instance is
    // released last; otherwise a successor could claim the port and have its new socket removed by
    // the unlink below.
    naming_.give_back();
    server_.reset();
    if (!socket_path_.empty()) ::unlink(socket_path_.c_str());
    socket_path_.clear();
    pty_.reset();
    instance_.release();
}

std::string BumpBarSim::device_path() const {
    return pty_ ? pty_->slave_path() : std::string();
}

bool BumpBarSim::send(std::string_view word) {
    // Tested before started_, so an empty word succeeds even on a stopped bar.
    if (word.empty()) return true;
    if (!started_) {
        error_ = "the bump bar is not running";
        return false;
    }
    // One deadline covers the whole word, however many writes it takes; put moves past the bytes
    // already taken, so none is sent twice.
    const std::int64_t deadline = platform::monotonic_ms() + kSendLimitMs;
    std::size_t put = 0;
    while (put < word.size()) {
        const ssize_t r = ::write(pty_->master_fd(), word.data() + put, word.size() - put);
        if (r > 0) {
            put += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        const std::int64_t left = deadline - platform::monotonic_ms();
        if (r < 0 && errno == EAGAIN && left > 0) {
            // The queue is full: wait for room, at most for the time left. The result of poll is
            // not needed, as the next write shows whether there is room.
            pollfd p{pty_->master_fd(), POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left));
            continue;
        }
        // Part of the word may already be with the port, hence the count, as in "the port took 2
        // of 4 bytes".
        error_ = "the port took " + std::to_string(put) + " of " + std::to_string(word.size()) +
                 " bytes of \"" + std::string(word) + "\"" +
                 (r < 0 ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    notice("sent \"" + std::string(word) + "\"");
    return true;
}

BumpBarLines BumpBarSim::lines() const {
    std::lock_guard lock(mu_);
    return lines_;
}

void BumpBarSim::notice(std::string line) {
    std::lock_guard lock(mu_);
    notices_.push_back(std::move(line));
}

// Runs on the line server's thread. The console raises DTR and RTS before every read: only a
// change is worth a person's notice, every raise is counted.
std::uint8_t BumpBarSim::answer(std::uint8_t op, std::uint8_t value) {
    const bool on = value != 0;
    std::lock_guard lock(mu_);
    // Pushes to notices_ directly, since notice() would lock mu_ a second time. From off, the
    // values 1, 1, 0 count two raises but leave two notices, "on" and "off".
    auto follow = [&](const char* name, bool& line, long& raised) {
        if (on) ++raised;
        if (line != on) notices_.push_back(std::string(name) + (on ? " on" : " off"));
        line = on;
    };
    switch (op) {
        case serial::kLineDtr:
            follow("DTR", lines_.dtr, lines_.dtr_raised);
            break;
        case serial::kLineRts:
            follow("RTS", lines_.rts, lines_.rts_raised);
            break;
        // A break is counted and kept but leaves no notice.
        case serial::kLineBreak:
            if (on) ++lines_.brk_raised;
            lines_.brk = on;
            break;
        default:
            break;
    }
    // The bar is always there and ready.
    return static_cast<std::uint8_t>(platform::kMsCts | platform::kMsDsr);
}

void BumpBarSim::look(std::ostream& out) {
    std::vector<std::string> lines;
    {
        // Swapping the queue out keeps the lock short: a slow output does not hold up the line
        // server's thread.
        std::lock_guard lock(mu_);
        lines.swap(notices_);
    }
    for (const auto& l : lines) out << l << "\n";
    if (!lines.empty()) out.flush();
}

}  // namespace pos::tools
