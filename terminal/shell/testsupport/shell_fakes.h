// Fakes for the shell's tests: a window side that records every service call and answers from a
// script, a trace that keeps its lines, a bridge clock that stands still unless a wait moves it,
// a window loop that runs only when the test steps it, and a pause that only counts.
// Header-only, so that the tests and the benchmarks share them without another library.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "terminal/shell/bridge/bridge_clock.h"
#include "terminal/shell/document/shell_pause.h"
#include "terminal/shell/services/window_loop.h"
#include "terminal/shell/services/window_side_funnel.h"
#include "terminal/shell/settings/system_time.h"
#include "common/frames/trace_sink.h"

namespace pos::shell::testing {

class RecordingWindowSide : public WindowSideFunnel {
  public:
    SeamReply seam(const SeamCall& call) override {
        calls.push_back(call);
        auto scripted = replies.find(call.name);
        if (scripted != replies.end()) {
            SeamReply r = scripted->second;
            r.answered = true;
            return r;
        }
        if (available) return SeamReply{true, 0, std::nullopt, {}, false, {}};
        return {};
    }
    // The names of the calls so far, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& c : calls) n.push_back(c.name);
        return n;
    }
    const SeamCall* last(const std::string& name) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->name == name) return &*it;
        }
        return nullptr;
    }
    void answer(const std::string& name, int result, std::optional<std::string> text = std::nullopt) {
        SeamReply r;
        r.result = result;
        r.text = std::move(text);
        replies[name] = r;
    }

    // Counted apart from the calls: a paint changes nothing that a sequence of calls checks.
    void paint_pending() override { ++paints; }

    std::vector<SeamCall> calls;
    int paints = 0;
    std::map<std::string, SeamReply> replies;
    bool available = true;  // false: unscripted services answer as not available
};

class RecordingTrace : public frames::TraceSink {
  public:
    bool tracing() const override { return true; }
    void trace(std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool contains(std::string_view part) const {
        for (const auto& l : lines()) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Time stands still; a wait that is not satisfied at once moves time to its end and gives up.
// A wait without end records that and gives up too (a real wait would block for ever). The test
// may step the window side from inside a wait (during_wait), as if it ran meanwhile.
class PinnedBridgeClock : public BridgeClock {
  public:
    bool wait(std::condition_variable&, std::unique_lock<std::mutex>& lock, std::optional<std::int64_t> timeout_ms,
              const std::function<bool()>& done) override {
        waits.push_back(timeout_ms);
        if (done()) return true;
        if (during_wait) {
            lock.unlock();
            during_wait();
            lock.lock();
            if (done()) return true;
        }
        if (timeout_ms) now_ms += *timeout_ms;
        return done();
    }
    void pause_ms(int ms) override {
        pauses.push_back(ms);
        now_ms += ms;
    }

    std::int64_t now_ms = 0;
    std::vector<std::optional<std::int64_t>> waits;
    std::vector<int> pauses;
    std::function<void()> during_wait;
};

// Posted tasks and timers wait until the test runs them.
class ManualLoop : public WindowLoop {
  public:
    void post(Task task) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    int start_timer(int ms, Task task) override {
        timers.push_back({next_id_, ms, std::move(task)});
        return next_id_++;
    }
    void stop_timer(int id) override { std::erase_if(timers, [id](const Timer& t) { return t.id == id; }); }
    int watch(int, short, std::function<void(short)>) override { return next_id_++; }
    void unwatch(int) override {}
    void keep_running_for(int ms) override { kept_running_ms += ms; }

    std::size_t pending() {
        std::lock_guard lock(mutex_);
        return posted_.size();
    }
    // Runs the tasks posted so far (and those they post), in order; returns how many ran.
    int run_posted() {
        int n = 0;
        for (;;) {
            Task t;
            {
                std::lock_guard lock(mutex_);
                if (posted_.empty()) return n;
                t = std::move(posted_.front());
                posted_.pop_front();
            }
            t();
            ++n;
        }
    }
    // Drops what was posted: a window side that never answers.
    void discard() {
        std::lock_guard lock(mutex_);
        posted_.clear();
    }
    // Runs the first task only.
    bool run_one() {
        Task t;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) return false;
            t = std::move(posted_.front());
            posted_.pop_front();
        }
        t();
        return true;
    }
    // Fires every timer started so far.
    void fire_timers() {
        auto due = std::move(timers);
        timers.clear();
        for (auto& t : due) t.task();
    }

    struct Timer {
        int id;
        int ms;
        Task task;
    };
    std::vector<Timer> timers;
    int kept_running_ms = 0;

  private:
    std::mutex mutex_;
    std::deque<Task> posted_;
    int next_id_ = 1;
};

class CountingPause : public ShellPause {
  public:
    void pause_ms(int ms) override {
        pauses.push_back(ms);
        if (on_pause) on_pause(static_cast<int>(pauses.size()));
    }
    std::vector<int> pauses;
    std::function<void(int)> on_pause;  // with the count of pauses so far
};

class FakeClockSetter : public ClockSetter {
  public:
    bool set_local_time(const SystemTime& t) override {
        set.push_back(t);
        return permitted;
    }
    std::vector<SystemTime> set;
    bool permitted = true;
};

}  // namespace pos::shell::testing
