#include "common/sharefiles/stable_file_watch.h"

#include <algorithm>

#include "common/sharefiles/share_copies.h"

namespace pos::shell {

// A file that is still being written keeps changing its size: two looks that find the same
// size are taken across a pause, never one right after the other. The pause after the last look
// is waited out too before giving up, so a file that turns up just then is not missed by much.
StableFileWatch::State StableFileWatch::look(platform::FileSystem& fs) {
    if (tries_ == kStableFileTries) return State::kGaveUp;
    ++tries_;
    const long long size = std::max(0LL, file_size_of(fs, path_));
    if (size == 0) {
        pause_ms_ = kStableFileMissingPauseMs;
        return State::kWaiting;
    }
    if (size == last_size_) return State::kStable;
    last_size_ = size;
    pause_ms_ = kStableFileGrowingPauseMs;
    return State::kWaiting;
}

StableFileWatch::State StableFileWatch::poll(platform::FileSystem& fs, std::int64_t now_ms) {
    if (looked_ && now_ms - looked_at_ms_ < pause_ms_) return State::kWaiting;
    looked_ = true;
    looked_at_ms_ = now_ms;
    return look(fs);
}

}  // namespace pos::shell
