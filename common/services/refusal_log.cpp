#include "common/services/refusal_log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace pos::shared {

RefusalLog::RefusalLog(Sink notice, Sink overflow, std::function<std::int64_t()> now_ms, int lines,
                       std::int64_t window_ms)
    : notice_(std::move(notice)), overflow_(std::move(overflow)), now_(std::move(now_ms)),
      lines_(std::max(lines, 1)), window_ms_(window_ms) {}

int RefusalLog::room(std::int64_t t) {
    while (!logged_at_.empty() && t - logged_at_.front() >= window_ms_) logged_at_.pop_front();
    return lines_ - static_cast<int>(logged_at_.size());
}

void RefusalLog::log(std::int64_t t, std::string_view line) {
    logged_at_.push_back(t);
    if (notice_) notice_(line);
}

bool RefusalLog::refuse(std::string_view line) {
    const std::int64_t t = now_();
    // A count owed comes first, when the refusal has room after it; until it is logged the
    // refusals are counted with it, so a flood is told in counts, never in a line each.
    if (unlogged_ > 0 && room(t) > 1) log_count(t);
    if (unlogged_ == 0 && room(t) > 0) {
        ++shown_;
        log(t, line);
        return true;
    }
    ++unlogged_;
    ++not_shown_total_;
    if (overflow_) overflow_(line);
    return false;
}

void RefusalLog::flush() { log_count(now_()); }

void RefusalLog::log_count(std::int64_t t) {
    if (unlogged_ == 0 || room(t) < 1) return;
    char text[64];
    std::snprintf(text, sizeof text, "%d more refusals not shown", unlogged_);
    unlogged_ = 0;
    log(t, text);
}

}  // namespace pos::shared
