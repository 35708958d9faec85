/*
 * Two small workers drive the thread holder through its life: start, work signal, stop, result and
 * a stop that times out. CountingWorker obeys the stop event and records what it saw, while
 * StuckWorker ignores it. The tests run beside the worker's thread, so they poll atomics or wait
 * on events before they check anything the worker does.
 */
#include "common/services/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/clock.h"

namespace pos::shared {

namespace {

// Polls for a condition with a generous deadline instead of sleeping a fixed time.
template <typename F>
bool eventually(F f) {
    std::int64_t deadline = platform::monotonic_ms() + 10000;
    while (platform::monotonic_ms() < deadline) {
        if (f()) return true;
        std::this_thread::yield();
    }
    // One last look, in case the condition came true after the final poll or the thread was held
    // up past the deadline.
    return f();
}

// Runs until told to stop, counting runs and work signals as a routing worker would.
class CountingWorker : public CWorkerThread {
  public:
    using CWorkerThread::CWorkerThread;
    std::atomic<int> runs{0};
    std::atomic<int> work_seen{0};
    std::atomic<void*> seen_context{nullptr};
    std::atomic<bool> saw_own_thread{false};

  protected:
    // WaitForStopOrWork gives 0 for stop and 1 for work; on any other result the loop just waits
    // again. The 17 is there to be told apart from -1, the result before a run.
    int Run() override {
        seen_context = context();
        saw_own_thread = GetThread() && GetThread()->id() == std::this_thread::get_id();
        // Counted after the two fields above are stored, so a test that has seen runs == 1 can
        // read them.
        ++runs;
        for (;;) {
            int r = WaitForStopOrWork(250);
            if (r == 0) return 17;
            if (r == 1) {
                // Reset before counting, so a signal that comes in after the reset is still there
                // for the next wait. Signals that arrive before it merge into one, which is why
                // the test asks for at least 1.
                work_event().reset();
                ++work_seen;
            }
        }
    }
};

TEST(WorkerThread, FileServerHolderStartsOnceAndASecondStartReturnsTheRunningThread) {
    CountingWorker w(WorkerVariant::kFileServer);
    int doc = 0;
    WorkerThreadObject* t = w.Start(&doc);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(w.Start(&doc), t);
    EXPECT_EQ(w.GetThread(), t);
    ASSERT_TRUE(eventually([&] { return w.runs == 1; }));
    EXPECT_EQ(w.seen_context.load(), &doc);
    EXPECT_TRUE(w.saw_own_thread);

    w.SignalWork();
    EXPECT_TRUE(eventually([&] { return w.work_seen >= 1; }));

    // Taken before Stop, since the holder gives out null afterwards; the shared pointer keeps the
    // event alive for the check.
    std::shared_ptr<const ManualResetEvent> handle = w.GetThreadHandle();
    ASSERT_TRUE(handle);
    w.Stop();
    EXPECT_TRUE(handle->is_set());
    EXPECT_EQ(w.GetThread(), nullptr);
    EXPECT_EQ(w.GetThreadHandle(), nullptr);
    EXPECT_TRUE(w.WaitForStop(0));
    EXPECT_EQ(w.runs, 1);
    // The file server's holder keeps no result.
    EXPECT_EQ(w.result(), -1);
}

TEST(WorkerThread, CreditAndDepositHoldersRefuseASecondStart) {
    for (WorkerVariant v : {WorkerVariant::kCredit, WorkerVariant::kDeposit}) {
        CountingWorker w(v);
        ASSERT_NE(w.Start(nullptr), nullptr);
        WorkerThreadObject* t = w.GetThread();
        // The refused start returns null but leaves the first thread in place, and Run is entered
        // just once.
        EXPECT_EQ(w.Start(nullptr), nullptr);
        EXPECT_EQ(w.GetThread(), t);
        w.Stop();
        EXPECT_EQ(w.runs, 1);
    }
}

TEST(WorkerThread, DepositHolderKeepsTheResultAndReportsRunning) {
    CountingWorker w(WorkerVariant::kDeposit);
    EXPECT_EQ(w.result(), -1);
    EXPECT_FALSE(w.IsRunning());
    w.Start(nullptr);
    EXPECT_TRUE(w.IsRunning());
    // Setting the event directly ends Run without Stop, so the result is read after the worker has
    // finished on its own. Stop must still work after that.
    w.GetStopEvent().set();
    ASSERT_TRUE(eventually([&] { return !w.IsRunning(); }));
    EXPECT_EQ(w.result(), 17);
    w.Stop();
}

TEST(WorkerThread, StoppingAHolderNeverStartedDoesNothing) {
    CountingWorker w;
    w.Stop();
    EXPECT_FALSE(w.WaitForStop(0));
    EXPECT_EQ(w.GetThreadHandle(), nullptr);
    EXPECT_EQ(w.runs, 0);
}

TEST(WorkerThread, WaitForStopTimesOutWhenNotStopped) {
    CountingWorker w;
    std::int64_t start = platform::monotonic_ms();
    EXPECT_FALSE(w.WaitForStop(100));
    std::int64_t took = platform::monotonic_ms() - start;
    // The lower limit allows the 100 ms wait to end a little early, the upper one allows for a
    // busy machine.
    EXPECT_GE(took, 80);
    EXPECT_LT(took, 2000);
}

// Ignores the stop event until the test lets it go.
class StuckWorker : public CWorkerThread {
  public:
    StuckWorker(std::shared_ptr<ManualResetEvent> started, std::shared_ptr<ManualResetEvent> release)
        : started_(std::move(started)), release_(std::move(release)) {}

  protected:
    int Run() override {
        auto release = release_;  // its own reference: the holder may be gone when it wakes
        started_->set();
        // Each wait gives up after a second and is repeated; the stop event is never looked at.
        while (!release->wait(1000)) {
        }
        return 0;
    }

  private:
    std::shared_ptr<ManualResetEvent> started_;
    std::shared_ptr<ManualResetEvent> release_;
};

TEST(WorkerThread, AWorkerThatDoesNotEndIsLetGoAfterTheStopLimit) {
    auto started = std::make_shared<ManualResetEvent>();
    auto release = std::make_shared<ManualResetEvent>();
    std::shared_ptr<const ManualResetEvent> ended;
    {
        StuckWorker w(started, release);
        w.set_stop_wait_ms(100);
        ASSERT_NE(w.Start(nullptr), nullptr);
        ended = w.GetThreadHandle();
        // Run copies release_ before it sets started, so after this wait the holder can be
        // destroyed without the worker needing its members.
        ASSERT_TRUE(started->wait(10000));
        std::int64_t start = platform::monotonic_ms();
        w.Stop();
        std::int64_t took = platform::monotonic_ms() - start;
        EXPECT_GE(took, 80);
        EXPECT_LT(took, 2000);
        EXPECT_EQ(w.GetThread(), nullptr);
        // Still unset, which shows that Stop returned because its 100 ms ran out and not because
        // the worker ended.
        EXPECT_FALSE(ended->is_set());
    }
    // The holder is gone; the detached worker ends on its own without touching it.
    release->set();
    EXPECT_TRUE(ended->wait(10000));
}

}  // namespace
}  // namespace pos::shared
