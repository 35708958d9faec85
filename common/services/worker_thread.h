// The holder with which a server program runs one background worker (the file server's printer
// routing, the credit program's modem worker, the deposit program's posting thread). It owns the
// thread object and two manual-reset events: Stop sets the stop event and waits for the worker,
// SignalWork sets the work event. The stop event is never reset, so a holder is started once.
//
// The three programs' copies differ slightly; WorkerVariant picks one:
//   kFileServer  a second Start returns the running thread object;
//   kCredit      a second Start returns null and does nothing;
//   kDeposit     as kCredit, and keeps Run's value in result() (-1 until then).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "common/services/worker_event.h"

namespace pos::shared {

enum class WorkerVariant { kFileServer, kCredit, kDeposit };

// The thread object a holder owns while its worker runs.
class WorkerThreadObject {
  public:
    std::thread::id id() const { return thread_.get_id(); }

  private:
    friend class CWorkerThread;
    std::thread thread_;
    // Set once the thread procedure has returned: what waiting on the thread's handle waits for.
    std::shared_ptr<ManualResetEvent> ended_ = std::make_shared<ManualResetEvent>();
};

class CWorkerThread {
  public:
    static constexpr std::int64_t kStopWaitMs = 120000;

    explicit CWorkerThread(WorkerVariant variant = WorkerVariant::kFileServer);
    // Does not stop the worker (the owner calls Stop first). A worker still running is left to
    // end on its own.
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts the worker with `context` (for the routing worker, the document). Null when the
    // thread could not be created, or on a second start of a kCredit/kDeposit holder.
    WorkerThreadObject* Start(void* context);
    // Sets the stop event and waits up to the stop limit for the worker to end, then forgets the
    // thread object, also when the wait timed out: such a worker is detached and runs on.
    void Stop();
    void SignalWork() { work_event_->set(); }
    bool WaitForStop(std::int64_t ms) const { return stop_event_->wait(ms); }
    ManualResetEvent& GetStopEvent() const { return *stop_event_; }
    WorkerThreadObject* GetThread() const { return thread_.get(); }
    // Null without a thread.
    std::shared_ptr<const ManualResetEvent> GetThreadHandle() const;
    // A thread object exists and its procedure has not returned yet.
    bool IsRunning() const;
    // kDeposit: the value Run returned, -1 before.
    int result() const { return result_->load(); }

    // Tests shorten the 120 s that Stop waits.
    void set_stop_wait_ms(std::int64_t ms) { stop_wait_ms_ = ms; }

  protected:
    // The worker's body, run once on the worker thread; returns when the stop event is set.
    virtual int Run() = 0;
    void* context() const { return context_; }
    ManualResetEvent& work_event() const { return *work_event_; }
    std::shared_ptr<ManualResetEvent> shared_stop_event() const { return stop_event_; }
    std::shared_ptr<ManualResetEvent> shared_work_event() const { return work_event_; }
    // Waits for the stop or the work event: 0 stop, 1 work, -1 time-out.
    int WaitForStopOrWork(std::int64_t ms) const {
        return ManualResetEvent::wait_any({stop_event_.get(), work_event_.get()}, ms);
    }

  private:
    // The thread procedure: runs the object's Run once (nothing for a null object) and returns
    // 0. What it touches after Run returns is shared state, never the object, so that a holder
    // destroyed after a timed-out Stop is not written to.
    static int WorkerThreadProc(CWorkerThread* object, std::shared_ptr<std::atomic<int>> result,
                                bool keep_result, std::shared_ptr<ManualResetEvent> resume,
                                std::shared_ptr<ManualResetEvent> ended);

    const WorkerVariant variant_;
    std::shared_ptr<std::atomic<int>> result_ = std::make_shared<std::atomic<int>>(-1);
    std::unique_ptr<WorkerThreadObject> thread_;
    void* context_ = nullptr;
    // Shared, so that a derived worker may keep its own references: after a timed-out Stop its
    // owner may go on to destroy the holder while the worker still runs.
    std::shared_ptr<EventGroup> events_ = std::make_shared<EventGroup>();
    std::shared_ptr<ManualResetEvent> stop_event_ = std::make_shared<ManualResetEvent>(events_);
    std::shared_ptr<ManualResetEvent> work_event_ = std::make_shared<ManualResetEvent>(events_);
    std::int64_t stop_wait_ms_ = kStopWaitMs;
};

}  // namespace pos::shared
