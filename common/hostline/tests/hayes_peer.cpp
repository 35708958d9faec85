/*
 * Plays the modem's side of a pseudo-terminal on a thread of its own: Run cuts the incoming bytes
 * into command lines, and Answer picks the reply for each and moves the carrier to match. The
 * test's thread sets the script and reads the record while this goes on, so both are kept under
 * one mutex, with atomics for the flags and the counter. The unfinished line and the escape state
 * belong to the modem's thread alone and take no lock.
 */
#include "common/hostline/tests/hayes_peer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/serial_settings.h"

namespace pos::cr::test {

std::string Verbal(const std::string& text) {
    return "\r\n" + text + "\r\n";
}
std::string Numeric(int code) {
    return std::to_string(code) + "\r";
}

HayesPeer::HayesPeer(testsupport::PtyPair& pty, std::shared_ptr<platform::SimulatedLines> lines)
    : pty_(pty), lines_(std::move(lines)) {
    // Taken before the callback is set, so that the first change is compared with the line's real
    // state.
    last_dtr_ = lines_->dtr();
    lines_->on_output_change([this] {
        const bool dtr = lines_->dtr();
        bool drop = false;
        {
            std::lock_guard lock(mu_);
            // Only a fall from high to low counts; a repeated low or a rise does not.
            if (last_dtr_ && !dtr) {
                ++dtr_drops_;
                drop = drops_on_dtr_;
            }
            last_dtr_ = dtr;
        }
        // Done after the lock is released, so that whatever the change sets off does not run with
        // `mu_` held.
        if (drop) lines_->set_input(platform::kMsRlsd, false);
    });
    thread_ = std::thread([this] { Run(); });
}

HayesPeer::~HayesPeer() {
    // The callback holds `this`, so it goes first. The thread is then joined before the members it
    // uses are destroyed.
    lines_->on_output_change(nullptr);
    stop_ = true;
    thread_.join();
}

void HayesPeer::set_verbal(bool on) {
    std::lock_guard lock(mu_);
    verbal_ = on;
}
void HayesPeer::set_echo(bool on) {
    std::lock_guard lock(mu_);
    echo_ = on;
}
void HayesPeer::set_silent(bool on) {
    std::lock_guard lock(mu_);
    silent_ = on;
}
void HayesPeer::set_drops_on_dtr(bool on) {
    std::lock_guard lock(mu_);
    drops_on_dtr_ = on;
}
void HayesPeer::set_drops_on_hang_up(bool on) {
    std::lock_guard lock(mu_);
    drops_on_hang_up_ = on;
}
void HayesPeer::queue_dial_result(const std::string& bytes, bool carrier) {
    std::lock_guard lock(mu_);
    dial_results_.emplace_back(bytes, carrier);
}
void HayesPeer::set_reply(const std::string& command, const std::string& bytes) {
    std::lock_guard lock(mu_);
    replies_[command] = bytes;
}
void HayesPeer::queue_reply(const std::string& command, const std::string& bytes) {
    std::lock_guard lock(mu_);
    queued_replies_[command].push_back(bytes);
}
void HayesPeer::clear_dial_results() {
    std::lock_guard lock(mu_);
    dial_results_.clear();
}
void HayesPeer::set_answers_escape(bool on) {
    std::lock_guard lock(mu_);
    answers_escape_ = on;
}
// Written from the caller's thread without `mu_`, so these bytes are not ordered against an answer
// being sent at the same moment.
void HayesPeer::send(const std::string& bytes) {
    pty_.write(bytes);
}
void HayesPeer::set_flood(bool on) {
    flood_ = on;
}
void HayesPeer::set_carrier(bool on) {
    lines_->set_input(platform::kMsRlsd, on);
}

std::string HayesPeer::received() const {
    std::lock_guard lock(mu_);
    return received_;
}

std::vector<std::string> HayesPeer::commands() const {
    std::lock_guard lock(mu_);
    return commands_;
}

void HayesPeer::Run() {
    while (!stop_) {
        if (flood_) {
            static const std::string kNoise(4096, 'x');
            // EAGAIN says the terminal takes no more for now. The flag then stays set, even after
            // the flood is turned off.
            if (::write(pty_.master_fd(), kNoise.data(), kNoise.size()) < 0 && errno == EAGAIN)
                line_full_ = true;
        }
        pollfd p{pty_.master_fd(), POLLIN, 0};
        // While flooding the poll does not wait, so the line is kept full; otherwise it wakes
        // after 10 ms to look at `stop_` and `flood_` again.
        if (::poll(&p, 1, flood_ ? 0 : 10) <= 0) continue;
        char buf[256];
        ssize_t n = ::read(pty_.master_fd(), buf, sizeof buf);
        if (n <= 0) continue;
        {
            std::lock_guard lock(mu_);
            received_.append(buf, static_cast<std::size_t>(n));
        }
        for (ssize_t i = 0; i < n; ++i) {
            // LF is dropped, so a line ended by CR LF counts once.
            if (buf[i] == '\n') continue;
            if (buf[i] != '\r') {
                after_escape_ = false;
                partial_.push_back(buf[i]);
                // Matches only when the three plus signs begin a line; in "AT+++" they are
                // ordinary text.
                if (partial_ == "+++") {
                    partial_.clear();
                    after_escape_ = true;
                    Answer("+++");
                }
                continue;
            }
            // "+++", CR, "ATH", CR thus gives two commands, "+++" and "ATH", with no empty one
            // between them.
            if (after_escape_ && partial_.empty()) {
                after_escape_ = false;
                continue;
            }
            std::string command;
            command.swap(partial_);
            Answer(command);
        }
    }
}

void HayesPeer::Answer(const std::string& command) {
    std::string out;
    bool carrier_up = false;
    bool carrier_down = false;
    {
        std::lock_guard lock(mu_);
        // Recorded before the silent check, so a test can see what was sent to a modem that does
        // not answer.
        commands_.push_back(command);
        if (silent_) return;
        const std::string ok = verbal_ ? Verbal("OK") : Numeric(0);
        auto queued = queued_replies_.find(command);
        const bool once = queued != queued_replies_.end() && !queued->second.empty();
        if (command == "+++") {
            // No echo: the escape is no command line. Unanswered, the next "AT" answers it.
            if (once) {
                out += queued->second.front();
                queued->second.pop_front();
            } else if (answers_escape_) {
                out += ok;
            } else {
                return;
            }
        } else {
            if (echo_) out += command + "\r";
            if (once) {
                out += queued->second.front();
                // Dial commands are tested before `replies_`, so their lasting answers come from
                // the dial queue and not from set_reply.
                queued->second.pop_front();
            } else if (command.rfind("ATD", 0) == 0) {
                // Returns before the write, so an unanswered dial sends back no echo either.
                if (dial_results_.empty()) return;
                out += dial_results_.front().first;
                carrier_up = dial_results_.front().second;
                dial_results_.pop_front();
            } else if (auto it = replies_.find(command); it != replies_.end()) {
                // A reply set for an "ATH" command replaces the whole default, including the
                // carrier drop.
                out += it->second;
            } else if (command.rfind("ATH", 0) == 0) {
                carrier_down = drops_on_hang_up_;
                out += ok;
            } else if (command.rfind("AT", 0) == 0) {
                out += ok;
            }
        }
    }
    // The carrier changes before the result that tells of it, as a modem's DCD does.
    if (carrier_down) lines_->set_input(platform::kMsRlsd, false);
    if (carrier_up) lines_->set_input(platform::kMsRlsd, true);
    pty_.write(out);
}

}  // namespace pos::cr::test
