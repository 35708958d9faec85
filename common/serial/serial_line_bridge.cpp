/*
 * Joins a simulated serial device to a simulator in another process that keeps its modem lines.
 * open_bridged_device connects to the simulator's socket and gives the device's SimulatedLines a
 * notice that sends changed outputs through a LineChannel. BridgedDevice passes the byte traffic
 * to the inner device, but asks the simulator for each modem status. The notice and the
 * BridgedDevice share the channel, and both store the inputs they are answered with in the same
 * SimulatedLines.
 */
#include "common/serial/serial_line_bridge.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/serial_names.h"
#include "platform/serial_simulated.h"

namespace pos::serial {
namespace {

// One connection to the simulator; requests from the port's thread are serialised.
class LineChannel {
  public:
    // Takes over the socket, which is closed when the last holder of the channel lets go of it.
    explicit LineChannel(int fd) : fd_(fd) {}
    ~LineChannel() { ::close(fd_); }

    // 0 and the input lines, or an errno value.
    int exchange(LineRequest op, bool value, std::uint32_t* inputs) {
        // Held from the request to its answer: an answer is a bare byte that does not say which
        // request it belongs to, so two calls at once could take each other's.
        std::lock_guard lock(mu_);
        const std::uint8_t request[2] = {op, static_cast<std::uint8_t>(value ? 1 : 0)};
        std::size_t sent = 0;
        while (sent < sizeof request) {
            // Without MSG_NOSIGNAL, a simulator that has closed its end would raise SIGPIPE, which
            // by default ends the process; this way the send fails with an errno value.
            ssize_t r = ::send(fd_, request + sent, sizeof request - sent, MSG_NOSIGNAL);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return r < 0 ? errno : EIO;
            sent += static_cast<std::size_t>(r);
        }
        // One deadline covers the whole wait, so a wake-up without a byte goes on with the time
        // left and not with a fresh 2000 ms.
        const std::int64_t deadline = platform::monotonic_ms() + kLineAnswerMs;
        for (;;) {
            std::uint8_t answer = 0;
            // Tried before each wait, so an answer that is already there needs no poll, and one
            // that arrives just as the time runs out is still taken before ETIMEDOUT.
            ssize_t r = ::recv(fd_, &answer, 1, MSG_DONTWAIT);
            if (r == 1) {
                *inputs =
                    answer & (platform::kMsCts | platform::kMsDsr | platform::kMsRing | platform::kMsRlsd);
                return 0;
            }
            if (r == 0) return EIO;  // the simulator is gone
            if (errno != EAGAIN && errno != EINTR) return errno;
            std::int64_t left = deadline - platform::monotonic_ms();
            if (left <= 0) return ETIMEDOUT;
            // The time left is above 0 here; a negative value would make poll wait for ever.
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
    }

  private:
    std::mutex mu_;
    int fd_;
};

// The platform's simulated device whose lines follow the simulator: what the port sets goes out
// through the kept lines' change notice, and every read of the inputs asks the simulator.
class BridgedDevice : public platform::SerialBackend {
  public:
    BridgedDevice(std::unique_ptr<platform::SerialBackend> inner,
                  std::shared_ptr<platform::SimulatedLines> lines, std::shared_ptr<LineChannel> channel)
        : inner_(std::move(inner)), lines_(std::move(lines)), channel_(std::move(channel)) {
        // These base class fields belong to this object, not to the inner device, so they start as
        // copies. apply() renews the settings after each success.
        settings = inner_->settings;
        timeouts = inner_->timeouts;
        overlapped = inner_->overlapped;
    }
    ~BridgedDevice() override {
        inner_.reset();  // drops DTR and RTS, which the simulator is told of
        // Must follow the reset, or the drop of DTR and RTS would not reach the simulator.
        lines_->on_output_change(nullptr);
    }

    int fd() const override { return inner_->fd(); }
    long read_now(void* buf, std::size_t n) override { return inner_->read_now(buf, n); }
    long write_now(const void* buf, std::size_t n) override { return inner_->write_now(buf, n); }
    int apply(const platform::LineSettings& s) override {
        int e = inner_->apply(s);
        if (e == 0) settings = inner_->settings;
        return e;
    }
    int modem_status(std::uint32_t* bits) override {
        std::uint32_t inputs = 0;
        // On a failure the caller's bits and the kept inputs both stay as they were.
        if (int e = channel_->exchange(kLineQuery, false, &inputs)) return e;
        lines_->set_inputs(inputs);
        *bits = inputs;
        return 0;
    }
    int set_dtr(bool on) override { return inner_->set_dtr(on); }
    int set_rts(bool on) override { return inner_->set_rts(on); }
    int set_break(bool on) override { return inner_->set_break(on); }
    int flow_output(bool resume) override { return inner_->flow_output(resume); }
    int purge(bool input, bool output) override { return inner_->purge(input, output); }
    int drain() override { return inner_->drain(); }
    int queues(platform::QueueStatus* q) override { return inner_->queues(q); }
    int take_line_errors(std::uint32_t* errors) override { return inner_->take_line_errors(errors); }
    bool needs_software_cts_flow() const override { return true; }

  private:
    std::unique_ptr<platform::SerialBackend> inner_;
    std::shared_ptr<platform::SimulatedLines> lines_;
    std::shared_ptr<LineChannel> channel_;
};

int connect_unix(const std::string& path, int* err) {
    sockaddr_un addr{};
    // The terminator has to fit too: with the 108 bytes that Linux gives sun_path, 107 characters
    // is the longest path.
    if (path.size() >= sizeof addr.sun_path) {
        *err = ENAMETOOLONG;
        return -1;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        *err = errno;
        // errno is saved above because close may change it.
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// For COM1 it reads the value "COM1 Lines": an absolute path is returned as it stands, and
// "run/com1" is placed below the site root. An empty value counts as none.
std::optional<std::string> line_bridge_socket(std::string_view windows_name) {
    const std::string name = platform::serial_port_name(windows_name);
    if (name.empty()) return std::nullopt;
    auto v = platform::Registry::machine().read_string(platform::kPortsKey, name + kLinesValueSuffix);
    if (!v || v->empty()) return std::nullopt;
    std::filesystem::path p(*v);
    return p.is_absolute() ? *v : (platform::site_root() / p).string();
}

std::unique_ptr<platform::SerialBackend> open_bridged_device(const std::string& device_path,
                                                             const std::string& socket_path, int* err) {
    *err = 0;
    // The socket comes first, so the device is not opened at all when no simulator answers.
    int fd = connect_unix(socket_path, err);
    if (fd < 0) return nullptr;
    auto channel = std::make_shared<LineChannel>(fd);
    auto lines = std::make_shared<platform::SimulatedLines>();
    // The notice is stored in the lines themselves; a shared pointer in it would keep them alive
    // for ever.
    std::weak_ptr<platform::SimulatedLines> weak = lines;
    // Runs on the port's thread after each change of DTR, RTS or break; the answer is the lines
    // as the simulator has them after it (a multiplexer raises carrier detect at its home channel).
    struct Sent {
        // -1 equals neither 0 nor 1, so the first notice sends all three lines whatever their
        // state. The record is shared because a copy of the lambda must go on from the same
        // values.
        int dtr = -1, rts = -1, brk = -1;
    };
    lines->on_output_change([weak, channel, sent = std::make_shared<Sent>()] {
        auto l = weak.lock();
        if (!l) return;
        std::uint32_t inputs = l->inputs();
        bool ok = true;
        auto tell = [&](LineRequest op, int* last, bool now) {
            // Sends what changed and no more: an RTS pulse with DTR steady gives R 1, then R 0.
            // After a failure the rest of the round is skipped, and the unsent lines keep their
            // old record, so the next notice tries them again.
            if (ok && *last != static_cast<int>(now)) {
                ok = channel->exchange(op, now, &inputs) == 0;
                if (ok) *last = now;
            }
        };
        tell(kLineDtr, &sent->dtr, l->dtr());
        tell(kLineRts, &sent->rts, l->rts());
        tell(kLineBreak, &sent->brk, l->break_on());
        // When an exchange fails, CTS, DSR, ring and carrier detect all read as off.
        l->set_inputs(ok ? inputs : 0);
    });
    // The notice is already set here, so a line that changes while the device opens is reported as
    // well.
    auto inner = platform::open_simulated_device(device_path, lines, err);
    if (!inner) return nullptr;
    return std::make_unique<BridgedDevice>(std::move(inner), std::move(lines), std::move(channel));
}

}  // namespace pos::serial
