/*
 * Parks the engine thread on a condition variable until another thread wakes it.
 */
#include "terminal/program/engine_seam.h"

namespace pos::shell {

void EngineNotBuilt::run(EngineBridge&, RecordTable&) {
    std::unique_lock lock(mutex_);
    started_ = true;
    // A wake() that came first is kept in woken_, so this returns at once.
    cv_.wait(lock, [this] { return woken_; });
}

void EngineNotBuilt::wake() {
    std::lock_guard lock(mutex_);
    woken_ = true;
    cv_.notify_all();
}

bool EngineNotBuilt::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

}  // namespace pos::shell
