/*
 * Turns how long a link stayed up into the wait before the next connection.
 */
#include "terminal/shell/settings/reconnect_backoff.h"

namespace pos::shell {

std::int64_t ReconnectBackoff::lost(std::int64_t now_ms) {
    if (linked_at_ >= 0 && now_ms - linked_at_ >= kStableMs) short_losses_ = 0;
    linked_at_ = -1;
    if (++short_losses_ <= 1) return 0;
    std::int64_t wait = kFirstWaitMs;
    // The fourth short loss in a row doubles twice: 250, 500, 1000.
    for (int i = 2; i < short_losses_ && wait < kMaxWaitMs; ++i) wait *= 2;
    return wait < kMaxWaitMs ? wait : kMaxWaitMs;
}

}  // namespace pos::shell
