// The document's hold on its authorization worker: started once with the document as its
// context, told when a request was queued, stopped (waiting up to 120 s) at the end. The program
// runs the modem worker (modem_worker.h); the polling tests put their own in its place, so that
// what they queue stays queued.
#pragma once

#include <functional>
#include <memory>

namespace pos::cr {

class AuthQueues;
class CCreditAuthConfig;

class AuthWorker {
  public:
    virtual ~AuthWorker() = default;
    // False when the thread could not be made, or on a second start.
    virtual bool Start(void* context) = 0;
    // Sets the stop event and waits for the thread (does nothing when none runs).
    virtual void Stop() = 0;
    virtual void SignalWork() = 0;
};

using AuthWorkerFactory = std::function<std::unique_ptr<AuthWorker>(AuthQueues&, CCreditAuthConfig&)>;

}  // namespace pos::cr
