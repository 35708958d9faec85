// A device played on the far side of a pseudo-terminal pair for the device tests: the port under
// test opens the slave through the registry key "Ports"; a thread of the test reads what the
// port sends, cuts it into units (a PIN pad frame STX..ETX and its check byte, or one control
// byte), keeps them, and answers the n-th unit with the n-th scripted answer.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/testsupport/pty_pair.h"
#include "terminal/shell/devices/pin_pad_frame.h"

namespace pos::shell::testing {

class DevicePlayer {
  public:
    // Names the slave as `port` ("COM2") in the site's "Ports".
    explicit DevicePlayer(const std::string& port) {
        platform::Registry::machine().write_string("Ports", port, pty_.slave_path());
        thread_ = std::thread([this] { run(); });
    }
    ~DevicePlayer() {
        stop_ = true;
        thread_.join();
    }
    bool ok() const { return pty_.ok(); }
    testsupport::PtyPair& pty() { return pty_; }

    void script(std::vector<std::string> answers) {
        std::lock_guard lock(mu_);
        answers_ = std::move(answers);
    }
    // Sends bytes the device sends of its own accord.
    void send(const std::string& bytes) { pty_.write(bytes); }
    std::vector<std::string> heard() {
        std::lock_guard lock(mu_);
        return units_;
    }
    // Waits (up to a generous ceiling) until `n` units have come.
    bool wait_for_units(std::size_t n) {
        const std::int64_t end = platform::monotonic_ms() + 60000;
        while (platform::monotonic_ms() < end) {
            if (heard().size() >= n) return true;
            ::usleep(2000);
        }
        return false;
    }

  private:
    void run() {
        std::string pending;
        while (!stop_) {
            pollfd p{pty_.master_fd(), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[256];
            const ssize_t r = ::read(pty_.master_fd(), buf, sizeof buf);
            if (r <= 0) continue;
            pending.append(buf, static_cast<std::size_t>(r));
            for (;;) {
                std::size_t take = 0;
                if (pending.empty()) break;
                if (static_cast<std::uint8_t>(pending[0]) == kStx) {
                    const std::size_t etx = pending.find(static_cast<char>(kEtx));
                    if (etx == std::string::npos || etx + 1 >= pending.size()) break;
                    take = etx + 2;
                } else {
                    take = 1;
                }
                std::string unit = pending.substr(0, take);
                pending.erase(0, take);
                std::string answer;
                {
                    std::lock_guard lock(mu_);
                    if (units_.size() < answers_.size()) answer = answers_[units_.size()];
                    units_.push_back(unit);
                }
                if (!answer.empty()) pty_.write(answer);
            }
        }
    }

    testsupport::PtyPair pty_;
    std::mutex mu_;
    std::vector<std::string> answers_;
    std::vector<std::string> units_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline std::string ack() { return std::string(1, static_cast<char>(kAck)); }
inline std::string nak() { return std::string(1, static_cast<char>(kNak)); }

}  // namespace pos::shell::testing
