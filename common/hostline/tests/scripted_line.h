// A processor host on a line whose seconds are virtual: the test scripts what the host sends and
// when, and the line records every block the link writes. A read waits (in virtual seconds) for
// the next scripted event that is due; an event can be held back until the link has written a
// number of blocks, so a host that answers too early cannot hide a link that never asked.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/hostline/link_line.h"

namespace pos::cr::testing {

class ScriptedLine : public LinkLine {
  public:
    enum class Kind { kBytes, kCarrierDrop, kStop };

    // The host sends `bytes`, `delay` seconds after it became free to (the previous event went
    // out and the link has written at least `after_writes` blocks).
    ScriptedLine& Send(std::string bytes, int delay = 0, int after_writes = -1) {
        return Add({Kind::kBytes, std::move(bytes), delay, after_writes});
    }
    // Sends after the link's next write (the one following those already scripted).
    ScriptedLine& Reply(std::string bytes, int delay = 0) { return Send(std::move(bytes), delay, -2); }
    ScriptedLine& DropCarrier(int delay = 0, int after_writes = -1) {
        return Add({Kind::kCarrierDrop, {}, delay, after_writes});
    }
    ScriptedLine& RequestStop(int delay = 0, int after_writes = -1) {
        return Add({Kind::kStop, {}, delay, after_writes});
    }
    // Called after each successful write with its bytes: what the other thread does meanwhile.
    std::function<void(const std::string&)> on_write;

    // Write number `n` (0-based) fails.
    void FailWrite(std::size_t n) { failing_write_ = static_cast<long>(n); }

    bool ReceiveChar(std::uint8_t& byte, int seconds, bool stop_on_carrier_loss) override {
        ++reads_;
        if (stop_) return false;
        if (!carrier_ && stop_on_carrier_loss) return false;
        if (!pending_.empty()) {
            byte = static_cast<std::uint8_t>(pending_.front());
            pending_.erase(pending_.begin());
            return true;
        }
        while (!script_.empty()) {
            Event& e = script_.front();
            if (!Due(e)) break;
            if (e.delay > seconds) {
                e.delay -= seconds;
                now_ += seconds;
                return false;
            }
            now_ += e.delay;
            e.delay = 0;
            Event taken = e;
            script_.pop_front();
            Promote();
            switch (taken.kind) {
                case Kind::kBytes:
                    pending_ = taken.bytes;
                    if (pending_.empty()) continue;
                    byte = static_cast<std::uint8_t>(pending_.front());
                    pending_.erase(pending_.begin());
                    return true;
                case Kind::kCarrierDrop:
                    carrier_ = false;
                    if (stop_on_carrier_loss) return false;
                    continue;
                case Kind::kStop:
                    stop_ = true;
                    return false;
            }
        }
        now_ += seconds;  // the host is silent
        return false;
    }

    bool WriteBuffer(const std::uint8_t* data, std::size_t n) override {
        if (stop_) return false;
        const long index = static_cast<long>(writes_.size());
        if (index == failing_write_) {
            writes_.push_back({});
            failed_writes_.push_back(index);
            return false;
        }
        writes_.emplace_back(reinterpret_cast<const char*>(data), n);
        if (on_write) on_write(writes_.back());
        return true;
    }

    bool IsCarrierDetected() override { return carrier_; }
    bool StopRequested() override { return stop_; }
    std::int64_t NowSeconds() override { return now_; }

    // Every block written, failed ones as empty strings.
    const std::vector<std::string>& writes() const { return writes_; }
    std::string written() const {
        std::string all;
        for (const auto& w : writes_) all += w;
        return all;
    }
    std::int64_t now() const { return now_; }
    bool script_done() const { return script_.empty() && pending_.empty(); }
    void set_carrier(bool on) { carrier_ = on; }

  private:
    struct Event {
        Kind kind;
        std::string bytes;
        int delay;
        int after_writes;  // -1: no condition; -2: after the next write (counted from the front)
    };

    ScriptedLine& Add(Event e) {
        script_.push_back(std::move(e));
        if (script_.size() == 1) Promote();
        return *this;
    }
    // The event now at the front: one that waits for "the next write" counts from here.
    void Promote() {
        if (!script_.empty() && script_.front().after_writes == -2) {
            script_.front().after_writes = static_cast<int>(writes_.size()) + 1;
        }
    }
    bool Due(const Event& e) const {
        return e.after_writes < 0 || static_cast<int>(writes_.size()) >= e.after_writes;
    }

    std::deque<Event> script_;
    std::string pending_;
    std::vector<std::string> writes_;
    std::vector<long> failed_writes_;
    long failing_write_ = -1;
    std::int64_t now_ = 1000;
    long reads_ = 0;
    bool carrier_ = true;
    bool stop_ = false;
};

}  // namespace pos::cr::testing
