// Watching a file that the server prepares on its share until it has stopped growing. The looks
// and the pauses between them are the same whether the caller sleeps through the pauses
// (WaitStableFile) or comes back when they have passed (poll): the window thread polls, so that
// touches and the clock go on while the server writes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file.h"

namespace pos::shell {

// The pause after a look that found the file missing or empty, and after a look that found a
// size other than the last one.
inline constexpr int kStableFileMissingPauseMs = 1000;
inline constexpr int kStableFileGrowingPauseMs = 500;
inline constexpr int kStableFileTries = 10;

class StableFileWatch {
  public:
    enum class State { kWaiting, kStable, kGaveUp };

    StableFileWatch() = default;
    explicit StableFileWatch(std::string windows_path) : path_(std::move(windows_path)) {}

    // One look now, whatever the time; after it pause() says how long to wait for the next.
    State look(platform::FileSystem& fs);
    // A look when the last one's pause has passed by `now_ms` (a monotonic count of
    // milliseconds), else kWaiting.
    State poll(platform::FileSystem& fs, std::int64_t now_ms);
    int pause() const { return pause_ms_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int tries_ = 0;
    long long last_size_ = 0;
    int pause_ms_ = 0;
    bool looked_ = false;
    std::int64_t looked_at_ms_ = 0;
};

}  // namespace pos::shell
