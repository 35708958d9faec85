// The loop's states: start-up, connecting, the connect pass's spacing, termination, a reset link,
// a second copy, and the document's start (address, port, host list).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>

#include "creditauth/service/tests/credit_program_fixture.h"
#include "platform/named_event.h"
#include "platform/single_instance.h"

namespace pos::cr::testing {
namespace {

using StatesTest = CreditProgramTest;

TEST_F(StatesTest, StartingTakesTheWorkerThenConnectsAndQueuesCreditAuthInitialized) {
    start();
    // The period is 3000 before the first tick; after that each tick returns the wait until the
    // next one. The worker starts one tick before any connection is attempted.
    EXPECT_EQ(view.period(), 3000);
    EXPECT_EQ(view.OnTimer(), 200);
    EXPECT_EQ(view.state(), 1);
    EXPECT_EQ(worker->starts, 1);
    EXPECT_FALSE(link().IsConnected());
    EXPECT_EQ(view.OnTimer(), 5000);
    EXPECT_EQ(view.state(), 2);
    EXPECT_TRUE(link().IsConnected());
    // The connecting tick only queues the text, bound to the connection it belongs to; the next
    // tick sends it.
    ASSERT_EQ(queues().GetDisplayMsgCount(), 1u);
    EXPECT_EQ(queues().GetNextDisplayMsg()->text, "Credit Auth Initialized");
    EXPECT_EQ(queues().GetNextDisplayMsg()->connection, &link());
}

TEST_F(StatesTest, WithTwoServersOneDownTheOtherIsServedAndTheDownOneTriedEveryFifteenSeconds) {
    const std::string key = std::string(kCreditAuthKey) + "\\File Server Connections";
    ASSERT_TRUE(platform::Registry::machine().write_string(key, "Second", "127.0.0.2"));
    start_running();
    ASSERT_EQ(doc.connections().size(), 2u);
    Connection& down = link(0);
    Connection& up = link(1);
    EXPECT_EQ(down.host(), "127.0.0.2");
    EXPECT_FALSE(down.IsConnected());
    EXPECT_TRUE(up.IsConnected());
    const std::int64_t first_attempt = down.last_attempt();
    // Attempt times are in seconds while the test clock runs in milliseconds: a clock of 1,000,000
    // gives 1000.
    EXPECT_EQ(first_attempt, now / 1000);

    // Requests of the one up are polled and answered meanwhile.
    server.set_token(4, 1);
    server.put(4, request_record(4));
    // 14 seconds is still inside the 15-second spacing, so this tick serves the working link and
    // leaves the other alone. The further 1,000 ms below reaches exactly 15, which is enough for a
    // new attempt.
    now += 14'000;
    view.OnTimer();
    EXPECT_EQ(queues().GetAuthRequestCount(), 1u);
    EXPECT_EQ(down.last_attempt(), first_attempt);

    // The same port can be bound again because the loopback address differs from the first
    // server's.
    CreditFileServer second("127.0.0.2", server.port());
    now += 1'000;
    view.OnTimer();
    EXPECT_EQ(down.last_attempt(), first_attempt + 15);
    ASSERT_TRUE(down.IsConnected());
    second.forget();
    view.OnTimer();
    const auto bodies = second.bodies();
    // A tick that sends a status line does not poll, so this is the only frame.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(CreditFileServer::describe(bodies[0]), "S");
    EXPECT_NE(std::string(bodies[0].begin() + 18, bodies[0].end()).find("Credit Auth Initialized"),
              std::string::npos);
}

TEST_F(StatesTest, WhenTheOnlyServerClosesTheLinkTheLoopConnectsAgain) {
    start_running();
    server.close_connection();
    // The server closes from its own thread, so the test waits until that has happened; a tick
    // taken earlier could still find the link open.
    ASSERT_TRUE(testsupport::poll_for([&] { return !server.connected(); }, 60000));
    view.OnTimer();
    // Losing the only link takes the loop back to the connecting state, but the spacing between
    // attempts still applies there, so the next tick does not connect.
    EXPECT_EQ(view.state(), 1);
    EXPECT_FALSE(link().IsConnected());
    // The attempt waits for 15 s after the last one.
    EXPECT_EQ(view.OnTimer(), 5000);
    EXPECT_FALSE(link().IsConnected());
    now += 15'000;
    view.OnTimer();
    EXPECT_TRUE(link().IsConnected());
    EXPECT_EQ(view.state(), 2);
    // A connect can complete before the server's thread accepts it, so the count is waited for and
    // not read at once.
    EXPECT_TRUE(testsupport::poll_for([&] { return server.connections_taken() == 2; }, 60000));
}

TEST_F(StatesTest, EitherTerminationEventStopsTheLoopWithExitCodeZero) {
    for (const char* name : {"CreditAuthEvent", "TKVTerminateAll"}) {
        SCOPED_TRACE(name);
        // Each event name gets its own site, server, document and view, since a stopped loop
        // cannot be used for the second name.
        testsupport::TempSiteRoot site;
        CreditFileServer fs;
        RecordingWorker* w = nullptr;
        CTkv_CrDoc d([&w](AuthQueues&, CCreditAuthConfig&) {
            auto made = std::make_unique<RecordingWorker>();
            // The document takes ownership of the worker; the raw pointer lets the test read the
            // counters while the document lives.
            w = made.get();
            return made;
        });
        CTkv_CrView v(d);
        shared::CMyCommandLineInfo args;
        args.m_strTermAddr = "2";
        args.m_strPort = std::to_string(fs.port());
        args.m_strIP = "127.0.0.1";
        ASSERT_TRUE(d.OnNewDocument(args));
        v.set_clock([] { return std::int64_t{1'000'000}; }, [](std::int64_t) {});
        v.OnTimer();
        v.OnTimer();
        ASSERT_EQ(v.state(), 2);

        platform::NamedEvent other;
        // The event is opened by name through a second handle, as another program would do it, so
        // the tick has to notice it through the shared name.
        ASSERT_TRUE(other.open(name));
        other.set();
        EXPECT_EQ(v.OnTimer(), CTkv_CrView::kNoTimer);
        EXPECT_EQ(v.state(), 3);
        EXPECT_EQ(v.exit_code(), 0);
        EXPECT_TRUE(v.closed());
        EXPECT_EQ(w->stops, 1);
    }
}

TEST_F(StatesTest, SigtermStopsTheRunWithExitCodeZero) {
    start_running();
    // The stop is requested before run() is entered, and run() must still honour it, stop the
    // worker and return 0.
    view.request_stop();
    EXPECT_EQ(view.run(), 0);
    EXPECT_EQ(view.state(), 3);
    EXPECT_EQ(worker->stops, 1);
}

TEST_F(StatesTest, ARequestThatFindsItsLinkResetEndsTheRunWithExitCodeOne) {
    start_running();
    server.reset_at_next_request();
    EXPECT_EQ(view.run(), 1);
    // State 3 belongs to an orderly stop. A reset link ends the run without reaching it, yet the
    // worker is still stopped once.
    EXPECT_NE(view.state(), 3);
    EXPECT_EQ(worker->stops, 1);
}

TEST_F(StatesTest, ASecondCopyStopsWithoutStartingAWorker) {
    platform::SingleInstance first;
    // Holding the name before the loop's first tick makes this program the second copy. The
    // document itself still starts; the check belongs to the first tick.
    ASSERT_TRUE(first.acquire("OnlyOneTKV_CR"));
    start();
    EXPECT_EQ(view.OnTimer(), 200);
    EXPECT_EQ(view.state(), 3);
    // The worker object exists, as the pointer shows, but its Start was not called.
    EXPECT_EQ(worker->starts, 0);
    EXPECT_EQ(view.OnTimer(), CTkv_CrView::kNoTimer);
    EXPECT_EQ(view.exit_code(), 0);
}

TEST(DocumentStartTest, AddressAndPortAreReadAsDecimalNumbers) {
    struct Case {
        const char* text;
        long value;
    };
    // Leading blanks and a sign are accepted and reading stops at the first character that is not
    // a digit, so "12x4" gives 12; text without leading digits gives 0.
    const Case cases[] = {{"2", 2}, {"  +700", 700}, {"12x4", 12}, {"abc", 0}, {"", 0}, {"-3", -3}};
    for (const Case& c : cases) EXPECT_EQ(read_decimal(c.text), c.value) << c.text;
}

TEST(DocumentStartTest, TheIpHostIsAddedUnlessListedAndAnEmptyListTakesThisMachinesName) {
    testsupport::TempSiteRoot site;
    const std::string key = std::string(kCreditAuthKey) + "\\File Server Connections";
    {
        ASSERT_TRUE(platform::Registry::machine().write_string(key, "A", " Server1 "));
        // No worker factory is needed because no tick is run.
        CTkv_CrDoc doc(nullptr);
        shared::CMyCommandLineInfo args;
        args.m_strTermAddr = " 2";
        args.m_strPort = "7000";
        args.m_strIP = "SERVER1";
        ASSERT_TRUE(doc.OnNewDocument(args));
        // One connection shows that " Server1 " and "SERVER1" count as the same host: blanks are
        // trimmed and case is ignored. The listed spelling is the one kept.
        ASSERT_EQ(doc.connections().size(), 1u);
        EXPECT_EQ(doc.connections()[0]->host(), "Server1");
        EXPECT_EQ(doc.connections()[0]->port(), 7000);
        EXPECT_EQ(doc.connections()[0]->address(), 2);
        EXPECT_EQ(doc.own_address(), 2);
    }
    {
        ASSERT_TRUE(platform::Registry::machine().delete_value(key, "A"));
        CTkv_CrDoc doc(nullptr);
        shared::CMyCommandLineInfo args;
        ASSERT_TRUE(doc.OnNewDocument(args));
        // The zeroed buffer and the size less one keep the name NUL-terminated even if it is cut.
        char name[256] = {};
        ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
        std::string expected(name);
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        for (char& ch : expected) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        ASSERT_EQ(doc.connections().size(), 1u);
        EXPECT_EQ(doc.connections()[0]->host(), expected);
    }
}

}  // namespace
}  // namespace pos::cr::testing
