// A file server or credit program that ends while the terminal server runs is logged and
// started again, after a wait that doubles up to its limit and starts afresh once the program
// has stayed up.
#include <gtest/gtest.h>

#include "platform/named_event.h"
#include "platform/registry.h"
#include "termserver/server/credit_settings.h"
#include "termserver/server/tests/ts_doc_fixture.h"

namespace pos::ts {

namespace {

using namespace pos::ts::testing;

class WatchTest : public ::testing::Test {
  protected:
    void SetUp() override { site.mkdir("C/Pos"); }
    void start(DocumentOptions o = {}) {
        o.listen_address = "127.0.0.1";
        o.now_ms = [this] { return clock_ms; };
        doc = std::make_unique<CVORKDoc>(host, runner, o);
        ASSERT_FALSE(doc->OnNewDocument(0));
        ASSERT_EQ(runner.servers.size(), 1u);
    }
    std::size_t starts() const { return runner.servers.size(); }
    // Ticks through `ms` of the clock, one tick every 100 ms.
    void run_for(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += kTickMs) {
            clock_ms += kTickMs;
            doc->Tick();
        }
    }
    // The file server ends and the wait until it is started again, in ticks of 100 ms.
    std::int64_t wait_after_end(int signal) {
        runner.end(kFileServerProgram, 0, signal);
        const std::size_t before = starts();
        doc->Tick();
        std::int64_t waited = 0;
        while (starts() == before && waited < 120000) {
            clock_ms += kTickMs;
            waited += kTickMs;
            doc->Tick();
        }
        return waited;
    }

    testsupport::TempSiteRoot site;
    RecordingHost host;
    RecordingRunner runner;
    std::int64_t clock_ms = 5000;
    std::unique_ptr<CVORKDoc> doc;
};

TEST_F(WatchTest, AnEndedFileServerIsLoggedAndStartedAgainWithTheSameArguments) {
    start();
    run_for(500);
    runner.end(kFileServerProgram, 0, 9);
    doc->Tick();
    EXPECT_TRUE(host.traced("TKV_FS ended unexpectedly by signal 9; starting it again in 1000 ms"));
    run_for(900);
    EXPECT_EQ(starts(), 1u);
    run_for(100);
    ASSERT_EQ(starts(), 2u);
    EXPECT_EQ(runner.servers[1].program, "C:\\Pos\\TKV_FS.EXE");
    EXPECT_EQ(runner.servers[1].args, runner.servers[0].args);
    EXPECT_EQ(runner.servers[1].working_dir, "C:\\Pos\\");
    EXPECT_TRUE(host.traced("TKV_FS started again, process 4002"));

    runner.end(kFileServerProgram, 1);
    doc->Tick();
    EXPECT_TRUE(host.traced("TKV_FS ended unexpectedly with exit code 1; starting it again in 2000 ms"));
}

TEST_F(WatchTest, TheWaitDoublesUpToItsLimitAndStartsAfreshAfterAStableRun) {
    struct Case {
        const char* name;
        std::int64_t first, max, stable;
        std::vector<std::int64_t> waits;
        std::int64_t after_stable;
    } cases[] = {
        {"defaults",
         kRestartFirstMs,
         kRestartMaxMs,
         kRestartStableMs,
         {1000, 2000, 4000, 8000, 16000, 30000, 30000},
         1000},
        {"settable", 200, 500, 3000, {200, 400, 500, 500}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner = RecordingRunner{};
        DocumentOptions o;
        o.restart_first_ms = c.first;
        o.restart_max_ms = c.max;
        o.restart_stable_ms = c.stable;
        start(o);
        for (std::int64_t expected : c.waits) EXPECT_EQ(wait_after_end(15), expected);
        // Shorter than a stable run: the wait goes on growing.
        run_for(c.stable - 2 * kTickMs);
        EXPECT_EQ(wait_after_end(15), c.max);
        run_for(c.stable);
        EXPECT_EQ(wait_after_end(15), c.after_stable);
    }
}

TEST_F(WatchTest, AFailedNewStartIsTriedAgainLater) {
    start();
    runner.end(kFileServerProgram, 1);
    runner.fail_servers = true;
    doc->Tick();
    run_for(1000);
    EXPECT_TRUE(host.traced("Cannot Start Tolvan File Server: TKV_FS.EXE; next try in 2000 ms"));
    runner.fail_servers = false;
    run_for(1900);
    EXPECT_EQ(starts(), 1u);
    run_for(100);
    EXPECT_EQ(starts(), 2u);
}

TEST_F(WatchTest, NotStartedAgainWhenAskedToStop) {
    start();
    // Closing: the file server ends because it was told to.
    doc->SaveModified();
    runner.end(kFileServerProgram, 0);
    run_for(5000);
    EXPECT_EQ(starts(), 1u);

    // Somebody else set "TKVTerminateAll".
    doc = nullptr;
    runner = RecordingRunner{};
    start();
    platform::NamedEvent stop_all;
    ASSERT_TRUE(stop_all.open(kTerminateEventName));
    stop_all.set();
    runner.end(kFileServerProgram, 0);
    run_for(5000);
    EXPECT_EQ(starts(), 1u);
    EXPECT_FALSE(host.traced("ended unexpectedly"));
}

// The credit program is watched as the file server is, with a wait of its own; only its exit
// code 0 (it was told to stop: "CreditAuthEvent") leaves it stopped.
TEST_F(WatchTest, AnEndedCreditProgramIsStartedAgainUnlessItWasToldToStop) {
    struct Case {
        const char* name;
        int exit_code, signal;
        const char* notice;
        bool started_again;
    } cases[] = {
        {"killed", 0, 9, "TKV_CR ended unexpectedly by signal 9; starting it again in 1000 ms", true},
        {"link reset", 1, 0, "TKV_CR ended unexpectedly with exit code 1; starting it again in 1000 ms", true},
        {"told to stop", 0, 0, "TKV_CR ended with exit code 0; it is not started again", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempSiteRoot case_site;
        case_site.mkdir("C/Pos");
        auto& reg = platform::Registry::machine();
        reg.create_key(kCreditKey);
        reg.write_string(kCreditKey, "Service", "CES");
        reg.write_string(kCreditKey, "Credit Authorized Local", "No");
        runner = RecordingRunner{};
        DocumentOptions o;
        o.listen_address = "127.0.0.1";
        o.now_ms = [this] { return clock_ms; };
        doc = std::make_unique<CVORKDoc>(host, runner, o);
        ASSERT_FALSE(doc->OnNewDocument(0));
        ASSERT_EQ(starts(), 2u);
        ASSERT_EQ(runner.servers[1].program, kCreditProgram);
        run_for(500);
        runner.end(kCreditProgram, c.exit_code, c.signal);
        doc->Tick();
        EXPECT_TRUE(host.traced(c.notice));
        run_for(900);
        EXPECT_EQ(starts(), 2u);
        run_for(5000);
        if (!c.started_again) {
            EXPECT_EQ(starts(), 2u);
        } else if (starts() != 3u) {
            ADD_FAILURE() << "not started again";
        } else {
            EXPECT_EQ(runner.servers[2].program, kCreditProgram);
            EXPECT_EQ(runner.servers[2].args, runner.servers[1].args);
            EXPECT_TRUE(host.traced("TKV_CR started again, process 4003"));
            // The file server's wait is its own: still the first.
            runner.end(kFileServerProgram, 0, 9);
            doc->Tick();
            EXPECT_TRUE(host.traced("TKV_FS ended unexpectedly by signal 9; starting it again in 1000 ms"));
        }
        doc = nullptr;
    }
}

}  // namespace
}  // namespace pos::ts
