// A customer PIN pad played on the far side of a pseudo-terminal for the debit card tests: the
// terminal's port opens the slave through the registry key "Ports". Every frame the terminal sends
// is kept and answered ACK; the debit request ("70 ...") is answered, once the line has gone quiet,
// by the scripted replies in turn: the next one goes when the terminal took the last (its ACK) and
// the line is quiet again, so that a reply never crosses a frame the terminal is still sending. The
// replies given by one call follow each other so; a reply of an earlier call that the terminal
// takes does not send one of a later call, which waits for the next debit request.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/testsupport/pty_pair.h"
#include "terminal/shell/devices/pin_pad_frame.h"

namespace pos::shell::testing {

class DebitPadPlayer {
  public:
    // A reply of this text is the pad's EOT, not a frame.
    static constexpr char kEotReply[] = "<EOT>";

    explicit DebitPadPlayer(const std::string& port) {
        platform::Registry::machine().write_string("Ports", port, pty_.slave_path());
        thread_ = std::thread([this] { run(); });
    }
    ~DebitPadPlayer() {
        stop_ = true;
        thread_.join();
    }
    bool ok() const { return pty_.ok(); }

    void replies(std::vector<std::string> texts) {
        std::lock_guard lock(mu_);
        replies_.assign(texts.begin(), texts.end());
        ++script_;
    }
    // The texts of the frames the terminal sent, in order.
    std::vector<std::string> frames() {
        std::lock_guard lock(mu_);
        return frames_;
    }
    // Every byte the terminal sent.
    std::string bytes() {
        std::lock_guard lock(mu_);
        return bytes_;
    }
    // The frames from the first one that starts with `text` on.
    std::vector<std::string> frames_from(const std::string& text) {
        std::vector<std::string> all = frames();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].compare(0, text.size(), text) == 0)
                return {all.begin() + static_cast<long>(i), all.end()};
        return {};
    }
    // Waits (up to a generous ceiling) until the terminal sent `n` frames.
    bool wait_for_frames(std::size_t n) {
        const std::int64_t end = platform::monotonic_ms() + 60000;
        while (platform::monotonic_ms() < end) {
            if (frames().size() >= n) return true;
            ::usleep(2000);
        }
        return false;
    }

  private:
    static constexpr std::int64_t kQuietMs = 80;

    void run() {
        std::string pending;
        bool reply_due = false;
        bool reply_out = false;  // a framed reply went and its ACK has not come
        int sent_script = 0;     // the call of replies() that the last reply came from
        std::int64_t last_byte = platform::monotonic_ms();
        while (!stop_) {
            pollfd p{pty_.master_fd(), POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char buf[256];
                const ssize_t r = ::read(pty_.master_fd(), buf, sizeof buf);
                if (r > 0) {
                    pending.append(buf, static_cast<std::size_t>(r));
                    std::lock_guard lock(mu_);
                    bytes_.append(buf, static_cast<std::size_t>(r));
                }
                last_byte = platform::monotonic_ms();
            }
            while (!pending.empty()) {
                const auto first = static_cast<std::uint8_t>(pending[0]);
                if (first != kStx) {
                    if (first == kAck && reply_out) {
                        reply_out = false;
                        // Only a reply still waiting in the same call follows: otherwise the
                        // flag would stand until the line is quiet, and a later call's replies
                        // made meanwhile (a busy machine's thread late to look) would go
                        // without their debit request.
                        std::lock_guard lock(mu_);
                        reply_due = sent_script == script_ && !replies_.empty();
                    }
                    pending.erase(0, 1);
                    continue;
                }
                const std::size_t etx = pending.find(static_cast<char>(kEtx));
                if (etx == std::string::npos || etx + 1 >= pending.size()) break;
                const std::string text = pending.substr(1, etx - 1);
                pending.erase(0, etx + 2);
                {
                    std::lock_guard lock(mu_);
                    frames_.push_back(text);
                }
                pty_.write(std::string(1, static_cast<char>(kAck)));
                if (text.compare(0, 2, "70") == 0) reply_due = true;
            }
            if (reply_due && pending.empty() && platform::monotonic_ms() - last_byte >= kQuietMs) {
                std::string reply;
                {
                    std::lock_guard lock(mu_);
                    if (replies_.empty()) {
                        reply_due = false;
                        continue;
                    }
                    reply = replies_.front();
                    replies_.pop_front();
                    sent_script = script_;
                }
                reply_due = false;
                if (reply == kEotReply) {
                    pty_.write(std::string(1, static_cast<char>(kEot)));
                } else {
                    pty_.write(pin_pad_frame(reply));
                    reply_out = true;
                }
            }
        }
    }

    testsupport::PtyPair pty_;
    std::mutex mu_;
    std::deque<std::string> replies_;
    int script_ = 0;  // calls of replies()
    std::vector<std::string> frames_;
    std::string bytes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace pos::shell::testing
