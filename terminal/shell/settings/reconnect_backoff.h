// How soon the terminal makes its main link again after losing it. A server restarted or a cable
// pulled and put back: at once. But a link that is lost again soon after it was made (a server
// that takes connections and closes them, a terminal server refusing this terminal) would be made
// and lost again many times a second for ever: each further loss waits twice as long as the one
// before, from a quarter second to a few seconds, as the terminal server does for its file server.
// A link that has stayed up a while starts the count afresh.
#pragma once

#include <cstdint>

namespace pos::shell {

class ReconnectBackoff {
  public:
    static constexpr std::int64_t kFirstWaitMs = 250;
    static constexpr std::int64_t kMaxWaitMs = 4000;
    // A link up this long was no short-lived one.
    static constexpr std::int64_t kStableMs = 10000;

    // The link was made at `now_ms` (monotonic).
    void linked(std::int64_t now_ms) { linked_at_ = now_ms; }
    // The link was lost at `now_ms`: how long to wait before making it again.
    std::int64_t lost(std::int64_t now_ms);

  private:
    std::int64_t linked_at_ = -1;
    int short_losses_ = 0;  // losses in a row of links that lived less than kStableMs
};

}  // namespace pos::shell
