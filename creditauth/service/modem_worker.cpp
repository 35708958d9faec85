/*
 * Puts CModemIfThread behind the AuthWorker interface: the factory returns an adapter that owns
 * the thread object and forwards calls to it.
 */
#include "creditauth/service/modem_worker.h"

#include "creditauth/worker/modem_if_thread.h"

namespace pos::cr {

namespace {

class ModemWorker : public AuthWorker {
  public:
    ModemWorker(AuthQueues& queues, CCreditAuthConfig& config) : thread_(queues, config) {}
    // The thread's Start returns a pointer; null becomes false here.
    bool Start(void* context) override { return thread_.Start(context) != nullptr; }
    void Stop() override { thread_.Stop(); }
    void SignalWork() override { thread_.SignalWork(); }

  private:
    CModemIfThread thread_;
};

}  // namespace

std::unique_ptr<AuthWorker> MakeModemWorker(AuthQueues& queues, CCreditAuthConfig& config) {
    return std::make_unique<ModemWorker>(queues, config);
}

}  // namespace pos::cr
