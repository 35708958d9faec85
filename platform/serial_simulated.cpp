/*
 * Keeps the modem lines of a port in memory and a registry that finds them by device name. A port
 * reports its outputs through the port_set calls, each of which stores the value under mu_ and
 * then runs the far side's callback; what the far side sets comes back through inputs(). Received
 * bytes pass through port_received, which moves carrier detect when the software carrier is on.
 * The registry has a mutex of its own, apart from the one in each object.
 */
#include "platform/serial_simulated.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>

#include "platform/serial_backend.h"
#include "platform/serial_settings.h"

namespace pos::platform {
namespace {

constexpr std::string_view kConnect = "CONNECT";
constexpr std::string_view kNoCarrier = "NO CARRIER";

// End of the last match of `text` in `s` that ends after `fresh_from`; 0 when none.
std::size_t last_match_end(const std::string& s, std::string_view text, std::size_t fresh_from) {
    std::size_t at = s.rfind(text);
    if (at == std::string::npos) return 0;
    std::size_t end = at + text.size();
    // A match that ends in the old part was acted on in an earlier call. With "CONNECT\r\n" kept,
    // fresh_from is 9 and the match ends at 7, so the result is 0.
    return end > fresh_from ? end : 0;
}

std::mutex& attached_mutex() {
    static std::mutex mu;
    return mu;
}

std::map<std::string, std::shared_ptr<SimulatedLines>>& attached() {
    static std::map<std::string, std::shared_ptr<SimulatedLines>> m;
    return m;
}

// Any name of the device (a link the site made, the /dev/pts path) finds the same lines.
std::string canonical_name(const std::string& path) {
    std::error_code ec;
    auto c = std::filesystem::canonical(path, ec);
    // A path that cannot be resolved is its own key, so lookup then needs the same spelling.
    return ec ? path : c.string();
}

}  // namespace

void attach_simulated_lines(const std::string& path, std::shared_ptr<SimulatedLines> lines) {
    std::lock_guard lock(attached_mutex());
    attached()[canonical_name(path)] = std::move(lines);
}

void detach_simulated_lines(const std::string& path) {
    std::lock_guard lock(attached_mutex());
    attached().erase(canonical_name(path));
}

std::shared_ptr<SimulatedLines> attached_simulated_lines(const std::string& path) {
    std::lock_guard lock(attached_mutex());
    auto it = attached().find(canonical_name(path));
    // The caller gets a share of the ownership, so the lines outlive a later detach.
    return it == attached().end() ? nullptr : it->second;
}

SimulatedLines::SimulatedLines() : inputs_(kMsCts | kMsDsr) {}

void SimulatedLines::set_inputs(std::uint32_t bits) {
    std::lock_guard lock(mu_);
    inputs_ = bits & (kMsCts | kMsDsr | kMsRing | kMsRlsd);
}

void SimulatedLines::set_input(std::uint32_t bit, bool on) {
    std::lock_guard lock(mu_);
    bit &= kMsCts | kMsDsr | kMsRing | kMsRlsd;
    inputs_ = on ? (inputs_ | bit) : (inputs_ & ~bit);
}

std::uint32_t SimulatedLines::inputs() const {
    std::lock_guard lock(mu_);
    return inputs_;
}

bool SimulatedLines::dtr() const {
    std::lock_guard lock(mu_);
    return dtr_;
}

bool SimulatedLines::rts() const {
    std::lock_guard lock(mu_);
    return rts_;
}

bool SimulatedLines::break_on() const {
    std::lock_guard lock(mu_);
    return break_;
}

void SimulatedLines::set_software_carrier(bool on) {
    std::lock_guard lock(mu_);
    software_carrier_ = on;
    // Without this, half a text from before the switch could join with bytes that come after it.
    tail_.clear();
}

bool SimulatedLines::software_carrier() const {
    std::lock_guard lock(mu_);
    return software_carrier_;
}

void SimulatedLines::on_output_change(std::function<void()> fn) {
    std::lock_guard lock(mu_);
    on_change_ = std::move(fn);
}

void SimulatedLines::port_set_dtr(bool on) {
    {
        std::lock_guard lock(mu_);
        // Only a change from on to off hangs up; a repeated off leaves carrier detect alone.
        if (dtr_ && !on && software_carrier_) inputs_ &= ~kMsRlsd;
        dtr_ = on;
    }
    notify();
}

void SimulatedLines::port_set_rts(bool on) {
    {
        std::lock_guard lock(mu_);
        rts_ = on;
    }
    notify();
}

void SimulatedLines::port_set_break(bool on) {
    {
        std::lock_guard lock(mu_);
        break_ = on;
    }
    notify();
}

void SimulatedLines::port_received(const void* bytes, std::size_t n) {
    std::lock_guard lock(mu_);
    if (!software_carrier_ || n == 0) return;
    std::size_t fresh_from = tail_.size();
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < n; ++i) tail_.push_back(static_cast<char>(std::toupper(p[i])));
    std::size_t up = last_match_end(tail_, kConnect, fresh_from);
    std::size_t down = last_match_end(tail_, kNoCarrier, fresh_from);
    // The later text wins when one read brings both. Without a fresh match both are 0 and the
    // carrier stays as it was.
    if (up > down) inputs_ |= kMsRlsd;
    if (down > up) inputs_ &= ~kMsRlsd;
    // Nine characters are enough to complete the longer text when its last one comes in the next
    // read.
    std::size_t keep = kNoCarrier.size() - 1;
    if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
}

void SimulatedLines::notify() {
    std::function<void()> fn;
    {
        std::lock_guard lock(mu_);
        // Copied so that the call runs unlocked: the callback may call set_input, which takes the
        // same non-recursive mutex.
        fn = on_change_;
    }
    if (fn) fn();
}

}  // namespace pos::platform
