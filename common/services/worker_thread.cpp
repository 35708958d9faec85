#include "common/services/worker_thread.h"

#include <system_error>

namespace pos::shared {
namespace {

// Long enough to be "until resumed": the gate is opened right after the thread is created.
constexpr std::int64_t kResumeWaitMs = 3600 * 1000;

}  // namespace

CWorkerThread::CWorkerThread(WorkerVariant variant) : variant_(variant) {}

CWorkerThread::~CWorkerThread() {
    if (!thread_) return;
    // A std::thread must not be destroyed joinable; one that has not ended runs on detached.
    if (thread_->ended_->is_set())
        thread_->thread_.join();
    else
        thread_->thread_.detach();
}

int CWorkerThread::WorkerThreadProc(CWorkerThread* object, std::shared_ptr<std::atomic<int>> result,
                                    bool keep_result, std::shared_ptr<ManualResetEvent> resume,
                                    std::shared_ptr<ManualResetEvent> ended) {
    while (!resume->wait(kResumeWaitMs)) {
    }
    if (object) {
        int r = object->Run();
        if (keep_result) result->store(r);
    }
    ended->set();
    return 0;
}

WorkerThreadObject* CWorkerThread::Start(void* context) {
    if (thread_) return variant_ == WorkerVariant::kFileServer ? thread_.get() : nullptr;
    context_ = context;
    thread_ = std::make_unique<WorkerThreadObject>();
    // Created held and let go once the thread object is complete, so that the worker never sees
    // a half-made one.
    auto resume = std::make_shared<ManualResetEvent>();
    try {
        thread_->thread_ = std::thread(&CWorkerThread::WorkerThreadProc, this, result_,
                                       variant_ == WorkerVariant::kDeposit, resume, thread_->ended_);
    } catch (const std::system_error&) {
        thread_.reset();
        return nullptr;
    }
    resume->set();
    return thread_.get();
}

void CWorkerThread::Stop() {
    if (!thread_) return;
    stop_event_->set();
    if (thread_->ended_->wait(stop_wait_ms_))
        thread_->thread_.join();
    else
        thread_->thread_.detach();
    thread_.reset();
}

std::shared_ptr<const ManualResetEvent> CWorkerThread::GetThreadHandle() const {
    if (!thread_) return nullptr;
    return thread_->ended_;
}

bool CWorkerThread::IsRunning() const {
    return thread_ && !thread_->ended_->is_set();
}

}  // namespace pos::shared
