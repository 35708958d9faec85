// The engine the program's bridge runs. The transaction engine's start routine (its program load
// and main loop) is built by later work in terminal/engine; until then the engine thread holds
// this stand-in, which does nothing with the bridge and waits until the program closes, so that
// the windows stay up and a close finds the thread ready to end.
#pragma once

#include <condition_variable>
#include <mutex>

#include "terminal/shell/core/engine_bridge.h"
#include "terminal/shell/core/record_table.h"

namespace pos::shell {

class EngineNotBuilt {
  public:
    // The engine thread's body.
    void run(EngineBridge& bridge, RecordTable& tables);
    // The program closes: the thread returns.
    void wake();
    bool started() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool started_ = false;
    bool woken_ = false;
};

}  // namespace pos::shell
