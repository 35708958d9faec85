// One bound for every refusal a server logs. A peer that sends what the site refuses, as fast as
// it can, must not fill the console or its log: at most kRefusalsLogged lines are logged in any
// kRefusalWindowMs, the refusals themselves and the counts of those not shown together. The
// refusals past the bound are counted (and passed to the overflow sink, the trace, which rotates);
// the count is logged when the server's timer flushes it, or before the next refusal, as soon as
// the bound has room for it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

namespace pos::shared {

inline constexpr int kRefusalsLogged = 20;
inline constexpr std::int64_t kRefusalWindowMs = 10000;

class RefusalLog {
  public:
    using Sink = std::function<void(std::string_view line)>;

    // `notice` takes the lines logged, `overflow` those past the bound (may be empty);
    // `now_ms` is a monotonic clock.
    RefusalLog(Sink notice, Sink overflow, std::function<std::int64_t()> now_ms, int lines = kRefusalsLogged,
               std::int64_t window_ms = kRefusalWindowMs);

    // Logs one refusal within the bound; true when it was logged.
    bool refuse(std::string_view line);
    // Logs "%d more refusals not shown" for the refusals counted since the last count, when the
    // bound has room (the servers call it every few seconds).
    void flush();

    long shown() const { return shown_; }
    long not_shown() const { return not_shown_total_; }

  private:
    // Lines the bound still takes at `t`.
    int room(std::int64_t t);
    void log_count(std::int64_t t);
    void log(std::int64_t t, std::string_view line);

    Sink notice_;
    Sink overflow_;
    std::function<std::int64_t()> now_;
    int lines_;
    std::int64_t window_ms_;
    std::deque<std::int64_t> logged_at_;  // the times of the lines logged in the last window
    int unlogged_ = 0;
    long shown_ = 0;
    long not_shown_total_ = 0;
};

}  // namespace pos::shared
