#include "terminal/shell/files/stable_file_watch.h"

#include <algorithm>

#include "terminal/shell/files/local_copies.h"

namespace pos::shell {

// A file that is still being written keeps changing its size: two looks that find the same
// size are taken across a pause, never one right after the other. The pause after the last look
// is waited out too before giving up, so a file that turns up just then is not missed by much.
StableFileWatch::State StableFileWatch::look(FileOpsEnv& env) {
    if (tries_ == kStableFileTries) return State::kGaveUp;
    ++tries_;
    const long long size = std::max(0LL, file_size_of(env.fs, path_));
    if (size == 0) {
        pause_ms_ = kStableFileMissingPauseMs;
        return State::kWaiting;
    }
    if (size == last_size_) return State::kStable;
    last_size_ = size;
    pause_ms_ = kStableFileGrowingPauseMs;
    return State::kWaiting;
}

StableFileWatch::State StableFileWatch::poll(FileOpsEnv& env) {
    const std::int64_t now = env.clock.elapsed_ms();
    if (looked_ && now - looked_at_ms_ < pause_ms_) return State::kWaiting;
    looked_ = true;
    looked_at_ms_ = now;
    return look(env);
}

}  // namespace pos::shell
