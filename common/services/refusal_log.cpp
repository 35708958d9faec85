#include "common/services/refusal_log.h"

#include <cstdio>
#include <utility>

namespace pos::shared {

RefusalLog::RefusalLog(Sink notice, Sink overflow, std::function<std::int64_t()> now_ms, int lines,
                       std::int64_t window_ms)
    : notice_(std::move(notice)), overflow_(std::move(overflow)), now_(std::move(now_ms)), lines_(lines),
      window_ms_(window_ms) {}

bool RefusalLog::refuse(std::string_view line) {
    const std::int64_t t = now_();
    if (window_start_ < 0 || t - window_start_ >= window_ms_) {
        log_count();
        window_start_ = t;
        in_window_ = 0;
    }
    if (++in_window_ <= lines_) {
        ++shown_;
        if (notice_) notice_(line);
        return true;
    }
    ++unlogged_;
    ++not_shown_total_;
    if (overflow_) overflow_(line);
    return false;
}

void RefusalLog::flush() { log_count(); }

void RefusalLog::log_count() {
    if (unlogged_ == 0) return;
    char text[64];
    std::snprintf(text, sizeof text, "%d more refusals not shown", unlogged_);
    unlogged_ = 0;
    if (notice_) notice_(text);
}

}  // namespace pos::shared
