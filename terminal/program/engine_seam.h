// A stand-in engine for the window tests of the program's assembly: it does nothing with the
// bridge and waits until the program closes, so that the windows stay up and a close finds the
// thread ready to end. The program itself runs the transaction engine (engine_run.h).
#pragma once

#include <condition_variable>
#include <mutex>

#include "terminal/shell/core/engine_bridge.h"
#include "common/records/record_table.h"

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
