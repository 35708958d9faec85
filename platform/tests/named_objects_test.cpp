/*
 * Checks locks and events that are known by name, first between objects and threads of one
 * process, then between processes. A TempSiteRoot opens each test, so names map to files in the
 * run folder of a temporary site and not to those of a real one. The tests that need a second
 * process install a helper program in that site and start it with a command word. They then wait
 * for a file the helper writes before they act, and read its exit code or that file for the
 * outcome. Waits for a signal carry a limit, so a lost signal fails the test and does not hang it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/named_event.h"
#include "platform/named_objects.h"
#include "platform/single_instance.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "platform/tests/helpers/helper_launch.h"

namespace pos::platform {
namespace {

using helper::eventually;
using helper::file_appears;
using helper::finish;
using helper::install_helper;
using helper::kill_and_reap;
using helper::run_helper;
using helper::start_helper;

// Reads the steady clock, so a change of the system time cannot spoil a measurement. The cast cuts
// off fractions: 299.9 ms counts as 299.
std::int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
        .count();
}

// A name becomes one file name by percent-encoding. In "a b%" the space turns into %20 and the
// percent sign into %25, so an escape cannot be confused with the name's own text. In
// "../../etc/passwd" each slash turns into %2F; the dots stay, but without a separator they no
// longer climb.
TEST(NamedObjects, NamesStayInsideTheRunFolder) {
    testsupport::TempSiteRoot site;
    const auto run = site.path() / "run";
    struct Case {
        std::string name;
        std::string file;
    } cases[] = {
        {"OnlyOneTKV_FS", "OnlyOneTKV_FS.lock"},
        {"TKV_ACQUIRE_MODEM_\\\\.\\COM1", "TKV_ACQUIRE_MODEM_%5C%5C.%5CCOM1.lock"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd.lock"},
        {"a b%", "a%20b%25.lock"},
    };
    for (const auto& c : cases) EXPECT_EQ(named_object_path(c.name, ".lock"), run / c.file) << c.name;
    // An empty path is the answer for a name that cannot be used: one with no characters, or one
    // too long. 300 characters plus ".lock" make 305, above the 255 bytes that Linux file systems
    // commonly allow for a file name.
    EXPECT_TRUE(named_object_path("", ".lock").empty());
    EXPECT_TRUE(named_object_path(std::string(300, 'x'), ".lock").empty());
}

TEST(SingleInstance, OneHolderAtATimeWithinAProcess) {
    testsupport::TempSiteRoot site;
    EXPECT_FALSE(SingleInstance::is_held("OnlyOneTKV_TS"));
    EXPECT_FALSE(std::filesystem::exists(site.path() / "run"));  // a probe creates nothing

    // Two objects in the same process have to exclude each other too, which a lock owned by the
    // process as a whole would not give.
    SingleInstance first, second;
    ASSERT_TRUE(first.acquire("OnlyOneTKV_TS")) << first.error();
    EXPECT_TRUE(SingleInstance::is_held("OnlyOneTKV_TS"));
    EXPECT_FALSE(SingleInstance::is_held("OnlyOneTKV_FS"));
    EXPECT_FALSE(second.acquire("OnlyOneTKV_TS"));
    EXPECT_EQ(second.error(), "");  // refused, not failed
    EXPECT_TRUE(first.acquire("OnlyOneTKV_TS"));  // again by the holder: still held

    // The object that was refused above can try again once the name is free; a refusal leaves it
    // usable.
    first.release();
    EXPECT_FALSE(SingleInstance::is_held("OnlyOneTKV_TS"));
    EXPECT_TRUE(second.acquire("OnlyOneTKV_TS"));
}

// acquire() returns false for two reasons, and error() tells them apart: empty when someone else
// holds the name, a text when the lock could not be tried at all. Here a plain file named "run"
// sits where the folder belongs, so no lock file can be opened below it.
TEST(SingleInstance, FailureToOpenIsAnErrorNotARefusal) {
    testsupport::TempSiteRoot site;
    site.write("run", "a file where the folder should be");
    SingleInstance lock;
    EXPECT_FALSE(lock.acquire("OnlyOneTKV_FS"));
    EXPECT_NE(lock.error(), "");
}

// The helper answers by exit code. try-instance gives 0 when it got the lock and 3 when it was
// refused; probe-instance gives 10 for a held name and 11 for a free one.
TEST(SingleInstance, SecondProcessRefusedUntilOwnerIsKilledAndProbeNeverSteals) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    const auto ready = site.path() / "ready";

    Process owner = start_helper({"hold-instance", "OnlyOneTKV_FS", ready.string()});
    // Without this wait the checks below could run before the owner has had time to take the lock.
    ASSERT_TRUE(file_appears(ready));
    EXPECT_TRUE(SingleInstance::is_held("OnlyOneTKV_FS"));

    EXPECT_EQ(run_helper({"try-instance", "OnlyOneTKV_FS"}), 3);
    // A probe from a third process answers at once and leaves the owner in place.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run_helper({"probe-instance", "OnlyOneTKV_FS"}), 10);
    // Asked again after the probes: had one of them taken the lock or broken the owner's hold,
    // this would no longer be refused.
    EXPECT_EQ(run_helper({"try-instance", "OnlyOneTKV_FS"}), 3);
    EXPECT_TRUE(owner.is_running());

    // SIGKILL leaves the owner no chance to clean up, so the name can be free afterwards only
    // because the lock ends with its process. The wait comes before the next probe so that the
    // process is really gone.
    ASSERT_TRUE(owner.kill());
    ASSERT_EQ(owner.wait(helper::kEventLimitMs), Process::Wait::kExited);
    EXPECT_EQ(owner.term_signal(), SIGKILL);
    EXPECT_EQ(run_helper({"probe-instance", "OnlyOneTKV_FS"}), 11);
    EXPECT_EQ(run_helper({"try-instance", "OnlyOneTKV_FS"}), 0);
}

TEST(NamedEvent, ExistsWhileAHandleIsOpenAndStartsAfreshAfterTheLastCloses) {
    testsupport::TempSiteRoot site;
    NamedEvent a, b, c;
    // Starts as true, so the false expected below proves that create() wrote the answer.
    bool existed = true;
    // The flags after the name are manual reset and initially set; the last argument reports
    // whether the event was there already.
    ASSERT_TRUE(a.create("TKVTerminateAll", true, false, &existed)) << a.error();
    EXPECT_FALSE(existed);
    ASSERT_TRUE(a.set());

    // A later create keeps the state and reset mode of the existing event.
    ASSERT_TRUE(b.create("TKVTerminateAll", false, false, &existed));
    EXPECT_TRUE(existed);
    EXPECT_TRUE(b.is_set());
    // b asked for automatic reset. Had that request counted, this wait would have cleared the
    // event and the check through a would fail.
    EXPECT_EQ(b.wait(0), WaitResult::kSignaled);
    EXPECT_TRUE(a.is_set());  // still manual: a wait takes nothing away

    // The creator's handle goes first, to show that it has no special standing: the event lives as
    // long as some handle is open. c has to close as well before b's close can be the last one.
    a.close();
    ASSERT_TRUE(c.open("TKVTerminateAll"));  // b still holds it
    c.close();
    b.close();
    // open() does not create a missing event; it fails and leaves a text in error().
    EXPECT_FALSE(c.open("TKVTerminateAll"));
    EXPECT_NE(c.error(), "");

    ASSERT_TRUE(c.create("TKVTerminateAll", true, false, &existed));
    EXPECT_FALSE(existed);
    EXPECT_FALSE(c.is_set());  // the old "set" went with the last handle
}

TEST(NamedEvent, ManualResetReleasesEveryWaitUntilReset) {
    testsupport::TempSiteRoot site;
    NamedEvent setter;
    ASSERT_TRUE(setter.create("CreditAuthEvent", true, false));
    constexpr int kWaiters = 4;
    std::atomic<int> signaled{0};
    std::vector<std::thread> threads;
    // A thread may reach its wait only after set() below has run. That does no harm: the event is
    // manual and setter keeps it open, so a latecomer finds it still set.
    for (int i = 0; i < kWaiters; ++i) {
        threads.emplace_back([&] {
            NamedEvent e;
            if (e.create("CreditAuthEvent", true, false) &&
                e.wait(helper::kEventLimitMs) == WaitResult::kSignaled)
                ++signaled;
        });
    }
    ASSERT_TRUE(setter.set());
    for (auto& t : threads) t.join();
    EXPECT_EQ(signaled, kWaiters);
    EXPECT_TRUE(setter.is_set());
    ASSERT_TRUE(setter.reset());
    EXPECT_FALSE(setter.is_set());
    // A wait of 0 looks at the event and returns at once, so it serves as a poll.
    EXPECT_EQ(setter.wait(0), WaitResult::kTimeout);
}

// Whatever the timing, one set() lets exactly one wait through, and the event is then clear:
// each set releases one more waiter, the others go on waiting until a set of their own.
TEST(NamedEvent, AutomaticResetReleasesExactlyOneWaitPerSet) {
    testsupport::TempSiteRoot site;
    // Runs the same steps on an event without a name and on a named one.
    for (const std::string name : {"", "TKV_AUTO"}) {
        NamedEvent setter;
        ASSERT_TRUE(setter.create(name, false, false));
        constexpr int kWaiters = 4;
        std::atomic<int> waiting{0}, signaled{0}, timed_out{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kWaiters; ++i) {
            threads.emplace_back([&] {
                NamedEvent own;
                // Unnamed events are shared by handle; named ones through a handle of each thread.
                NamedEvent* e = &setter;
                if (!name.empty() && own.create(name, false, false)) e = &own;
                // Counted just before the wait, so the main thread may call set() while a thread
                // is still on its way in. The signal stays until some wait takes it, so it is not
                // lost.
                ++waiting;
                WaitResult r = e->wait(helper::kEventLimitMs);
                // The conditional picks which counter to raise. Any result but kSignaled lands in
                // timed_out, a failed wait included.
                ++(r == WaitResult::kSignaled ? signaled : timed_out);
            });
        }
        ASSERT_TRUE(testsupport::poll_for([&] { return waiting == kWaiters; }, helper::kEventLimitMs));
        for (int k = 1; k <= kWaiters; ++k) {
            ASSERT_TRUE(setter.set());
            // The next set() has to hold off until this one is used up. An automatic event is
            // either set or clear and keeps no count, so two quick sets could let just one waiter
            // through. With k = 2, the second set brings signaled to 2, the event is clear again
            // and two threads wait on.
            ASSERT_TRUE(testsupport::poll_for([&] { return signaled >= k; }, helper::kEventLimitMs))
                << "event '" << name << "', set " << k;
            EXPECT_FALSE(setter.is_set()) << "event '" << name << "', set " << k;
            EXPECT_EQ(signaled, k) << "event '" << name << "', set " << k;
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(signaled, kWaiters) << "event '" << name << "'";
        EXPECT_EQ(timed_out, 0);
        EXPECT_FALSE(setter.is_set());
    }
}

// is_set() only looks, while wait() takes the signal. The event starts set, so both looks see it,
// the first wait(0) uses it up, and the second finds nothing.
TEST(NamedEvent, IsSetNeverTakesTheSignalOfAnAutomaticEvent) {
    testsupport::TempSiteRoot site;
    NamedEvent e;
    ASSERT_TRUE(e.create("TKV_RELEASE_MODEM", false, true));
    EXPECT_TRUE(e.is_set());
    EXPECT_TRUE(e.is_set());
    EXPECT_EQ(e.wait(0), WaitResult::kSignaled);
    EXPECT_FALSE(e.is_set());
    EXPECT_EQ(e.wait(0), WaitResult::kTimeout);
}

TEST(NamedEvent, WaitTimesOutAfterAboutItsTimeOut) {
    testsupport::TempSiteRoot site;
    for (const std::string name : {"", "TKVTerminateAll"}) {
        NamedEvent e;
        ASSERT_TRUE(e.create(name, true, false));
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(e.wait(300), WaitResult::kTimeout);
        auto ms = elapsed_ms(t0);
        // 30 ms below the 300 asked for, to allow for rounding and clock granularity.
        EXPECT_GE(ms, 270) << "event '" << name << "'";
        EXPECT_LT(ms, 60000);  // it ends on its time-out; the bound only tells a wait that never ends
    }
}

TEST(NamedEvent, WaitAnyGivesTheFirstSignaledAndTakesOnlyThat) {
    testsupport::TempSiteRoot site;
    NamedEvent stop, work, release;
    ASSERT_TRUE(stop.create("", true, false));
    ASSERT_TRUE(work.create("", false, false));
    ASSERT_TRUE(release.create("TKV_RELEASE_MODEM", false, false));
    // The order of the array is the order of preference: stop is 0, work is 1, release is 2.
    NamedEvent* all[] = {&stop, &work, &release};
    // 99 is no valid index here, so a correct value later shows that wait_any() wrote it.
    std::size_t index = 99;

    EXPECT_EQ(wait_any(all, 0, &index), WaitResult::kTimeout);
    // Set from another thread so that the wait may already be under way. It also works if the set
    // comes first, since the signal stays until taken.
    std::thread t([&] { release.set(); });
    EXPECT_EQ(wait_any(all, helper::kEventLimitMs, &index), WaitResult::kSignaled);
    t.join();
    EXPECT_EQ(index, 2u);

    ASSERT_TRUE(work.set());
    ASSERT_TRUE(release.set());
    // Both work and release are set, and the lower index wins. work is automatic, so this wait
    // clears it, while release keeps its signal for a later wait.
    EXPECT_EQ(wait_any(all, 0, &index), WaitResult::kSignaled);
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(release.is_set());  // not the one returned: left as it was

    // A handle that was never opened makes the whole call fail; it is not skipped in favour of the
    // valid ones.
    NamedEvent closed;
    NamedEvent* with_closed[] = {&stop, &closed};
    EXPECT_EQ(wait_any(with_closed, 0, &index), WaitResult::kFailed);
}

TEST(NamedEvent, SetInOneProcessIsSeenInAnother) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    NamedEvent mine;
    ASSERT_TRUE(mine.create("TKVTerminateAll", true, false));

    // Set here, seen there.
    const auto ready = site.path() / "ready";
    // The "1" matches the manual reset that mine was created with; the test of automatic reset
    // across processes passes "0" in its place.
    Process waiter = start_helper(
        {"event-wait", "TKVTerminateAll", "1", std::to_string(helper::kEventLimitMs), ready.string()});
    ASSERT_TRUE(file_appears(ready));
    ASSERT_TRUE(mine.set());
    EXPECT_EQ(finish(waiter), 0);

    // Set there, seen here.
    ASSERT_TRUE(mine.reset());
    // run_helper() returns the exit code and so blocks until the helper ends. On a thread of its
    // own it leaves this one free to be waiting when the signal arrives.
    std::thread setter([] { EXPECT_EQ(run_helper({"event-set", "TKVTerminateAll"}), 0); });
    EXPECT_EQ(mine.wait(helper::kEventLimitMs), WaitResult::kSignaled);
    setter.join();
}

TEST(NamedEvent, AutomaticResetAcrossProcessesReleasesOneWaiter) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    NamedEvent mine;
    ASSERT_TRUE(mine.create("TKV_AUTO", false, false));
    const auto r1 = site.path() / "r1", r2 = site.path() / "r2";
    const std::string limit = std::to_string(helper::kEventLimitMs);
    Process w1 = start_helper({"event-wait", "TKV_AUTO", "0", limit, r1.string()});
    Process w2 = start_helper({"event-wait", "TKV_AUTO", "0", limit, r2.string()});
    ASSERT_TRUE(file_appears(r1) && file_appears(r2));
    // One set releases one waiter (0); the other waits on until a second set.
    ASSERT_TRUE(mine.set());
    Process* first = nullptr;
    // Polls both helpers with a wait of 0 and keeps the one that has ended. If both had ended,
    // first would be w2, and the check that the other still runs would then fail.
    ASSERT_TRUE(helper::eventually([&] {
        for (Process* w : {&w1, &w2})
            if (w->wait(0) == Process::Wait::kExited) first = w;
        return first != nullptr;
    }));
    EXPECT_EQ(first->exit_code(), 0);
    EXPECT_FALSE(mine.is_set());
    Process& second = first == &w1 ? w2 : w1;
    EXPECT_TRUE(second.is_running()) << "one set released both waiters";
    ASSERT_TRUE(mine.set());
    EXPECT_EQ(finish(second), 0);
    EXPECT_FALSE(mine.is_set());
}

TEST(NamedEvent, KilledCreatorLeavesNoEventBehind) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    const auto result = site.path() / "result";
    // The "1" asks for an event that is set, as the check through seen confirms. The last argument
    // is a path that exists already; the racing test passes its go file there.
    Process creator = start_helper({"event-hold", "TKVTerminateAll", result.string(), "1", site.path().string()});
    ASSERT_TRUE(file_appears(result));
    EXPECT_EQ(site.read("result"), "created");
    {
        // The inner scope closes this handle before the kill. Left open, it would keep the event
        // alive in this process, and the create() below would report it as existing.
        NamedEvent seen;
        ASSERT_TRUE(seen.open("TKVTerminateAll"));
        EXPECT_TRUE(seen.is_set());
    }
    kill_and_reap(creator);

    NamedEvent next;
    bool existed = true;
    ASSERT_TRUE(next.create("TKVTerminateAll", true, false, &existed));
    EXPECT_FALSE(existed);
    EXPECT_FALSE(next.is_set());
}

// The modem-ownership protocol: whoever creates the event first owns the port.
TEST(NamedEvent, RacingCreatorsExactlyOneIsFirst) {
    POS_REQUIRE_HELPER();
    testsupport::TempSiteRoot site;
    install_helper(site, helper::kHelperFile);
    constexpr int kRacers = 6;
    const auto go = site.path() / "go";
    std::vector<Process> racers;
    for (int i = 0; i < kRacers; ++i) {
        auto result = site.path() / ("result" + std::to_string(i));
        racers.push_back(start_helper({"event-hold", "TKV_ACQUIRE_MODEM_COM1", result.string(), "0", go.string()}));
    }
    // Written once all racers are started, so that they ask for the event close together and not
    // in the order of their launch.
    site.write("go", "");
    int created = 0;
    for (int i = 0; i < kRacers; ++i) {
        ASSERT_TRUE(file_appears(site.path() / ("result" + std::to_string(i))));
        // Adds 1 for a result of "created". The racers are killed only after all results are in:
        // had the first let go early, a later one could rightly be first as well.
        created += site.read("result" + std::to_string(i)) == "created";
    }
    EXPECT_EQ(created, 1);
    for (auto& p : racers) kill_and_reap(p);

    NamedEvent after;
    bool existed = true;
    ASSERT_TRUE(after.create("TKV_ACQUIRE_MODEM_COM1", true, false, &existed));
    EXPECT_FALSE(existed);  // the owners' crash gave the port up
}

// The same race between threads of one process, many times over: each thread has its own handle.
TEST(NamedEvent, RacingCreatorsInOneProcessExactlyOneIsFirst) {
    testsupport::TempSiteRoot site;
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    // start lines the threads up just before create(); done holds them together before their
    // handles close.
    std::barrier start(kThreads), done(kThreads);
    std::atomic<int> bad_rounds{0};
    // Atomics cannot be copied or moved, so the vector is made at its full size; they start at 0.
    std::vector<std::atomic<int>> created(kRounds);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                // Lives for one round, so its handle closes after the done barrier.
                NamedEvent e;
                bool existed = true;
                start.arrive_and_wait();
                // The round number is part of the name, so rounds do not share an event. A failed
                // create counts per thread, so one round can add up to four.
                if (!e.create("TKV_ACQUIRE_MODEM_COM" + std::to_string(round), true, false, &existed))
                    ++bad_rounds;
                if (!existed) ++created[round];
                done.arrive_and_wait();  // all hold their handles until every thread has asked
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(bad_rounds, 0);
    int wrong = 0;
    // Both directions count as wrong: a round where no thread was first and a round where several
    // were.
    for (auto& c : created) wrong += c != 1;
    EXPECT_EQ(wrong, 0) << "rounds without exactly one first creator";
}

}  // namespace
}  // namespace pos::platform
