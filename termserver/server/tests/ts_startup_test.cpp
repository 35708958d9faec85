// Start-up and close of the terminal server: the site it prepares, the server programs it starts
// and with what, the stopping protocol, and the checks made before its document exists.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/named_event.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "platform/testsupport/pinned_clock.h"
#include "termserver/server/credit_settings.h"
#include "termserver/server/tests/ts_doc_fixture.h"
#include "termserver/server/ts_startup.h"

namespace pos::ts {

namespace {

using namespace pos::ts::testing;
namespace fsys = std::filesystem;

// Exercises start-up and close of a CVORKDoc in a temporary site, with a recording host and runner
// whose lists the tests compare. OnNewDocument performs a whole start, while OpenListener opens
// just the listener for the clock test; SaveModified then begins the close and CloseStep carries
// it on. The document reads its time from clock_ms, so a test steps through the waits by hand. The
// tests after the fixture's own call the checks that need no document: the probing for sibling
// programs, the single-instance lock and the test switch.
class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override { site.mkdir("C/Pos"); }
    std::unique_ptr<CVORKDoc> make(bool test_mode = false) {
        DocumentOptions o;
        o.test_mode = test_mode;
        o.listen_address = "127.0.0.1";
        // Reads the member at each call, so adding to clock_ms moves the document's time at once.
        // The lambda holds this, so the document must not outlive the fixture.
        o.now_ms = [this] { return clock_ms; };
        return std::make_unique<CVORKDoc>(host, runner, o);
    }
    // Opens the event by name. The result is also false when no such event exists, so a false here
    // does not tell a reset event from a missing one.
    static bool terminate_event_set() {
        platform::NamedEvent e;
        return e.open(kTerminateEventName) && e.is_set();
    }

    testsupport::TempSiteRoot site;
    RecordingHost host;
    RecordingRunner runner;
    std::int64_t clock_ms = 5000;
};

TEST_F(StartupTest, PreparesTheSiteListensAndStartsTheFileServer) {
    // Order and transaction files must go whatever their letter case and with or without an
    // extension; keep.txt shows that the directory is not simply emptied.
    site.write("C/TDrive/ORD01.DAT", "o");
    site.write("C/TDrive/ord02.dat", "o");
    site.write("C/TDrive/TRANS05", "t");
    site.write("C/TDrive/trans06.new", "t");
    site.write("C/TDrive/keep.txt", "k");
    auto doc = make();
    // An empty result means success. Port 0 lets the system pick a free port, which is why the
    // expected arguments below read listen_port() back.
    ASSERT_FALSE(doc->OnNewDocument(0));

    for (const char* dir : {"C/BDrive", "C/DDrive", "C/TDrive", "C/Report", "C/Pos/Deposits"}) {
        EXPECT_TRUE(fsys::is_directory(site.path() / dir)) << dir;
    }
    std::vector<std::string> left;
    for (const auto& e : fsys::directory_iterator(site.path() / "C/TDrive")) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});

    ASSERT_EQ(runner.servers.size(), 1u);
    const auto& fs = runner.servers[0];
    EXPECT_EQ(fs.program, "C:\\Pos\\TKV_FS.EXE");
    EXPECT_EQ(fs.args, (std::vector<std::string>{"-ADDR", "3", "-PORT", std::to_string(doc->listen_port()), "-IP", "127.0.0.1"}));
    EXPECT_EQ(fs.working_dir, "C:\\Pos\\");
    EXPECT_TRUE(fs.hidden);
    EXPECT_NE(doc->listen_port(), 0);
    // Set at start for programs left over, reset once the listener works.
    EXPECT_FALSE(terminate_event_set());
    EXPECT_TRUE(host.boxes.empty());
    // The credit key did not exist: start-up creates it and starts no credit program.
    EXPECT_TRUE(platform::Registry::machine().key_exists(kCreditKey));
}

TEST_F(StartupTest, TheCreditProgramStartsOnlyForAServiceThatIsNotAuthorizedLocally) {
    // Just the last two rows start the program: they name a service other than NONE and have a
    // local value of No, in either case. A missing or empty local value keeps the program out, as
    // does an empty service.
    struct Case {
        const char* service;  // nullptr: value missing
        const char* local;
        bool started;
    } cases[] = {
        {"NONE", "No", false},         {"none", "No", false},    {"VISA Net", nullptr, false},
        {"VISA Net", "", false},       {"VISA Net", " yes ", false}, {"", "No", false},
        {" VISA Net ", "No", true},    {"Paymentech", "NO", true},
    };
    for (const auto& c : cases) {
        // The row with a missing local value depends on a fresh start: a "No" left by the row
        // before it would make "VISA Net" count as not authorized locally.
        testsupport::TempSiteRoot case_site;
        case_site.mkdir("C/Pos");
        auto& reg = platform::Registry::machine();
        reg.create_key(kCreditKey);
        if (c.service) reg.write_string(kCreditKey, "Service", c.service);
        if (c.local) reg.write_string(kCreditKey, "Credit Authorized Local", c.local);
        // With a runner for each case the counts belong to one start: entry 0 is the file server,
        // entry 1 the credit program.
        RecordingRunner case_runner;
        DocumentOptions o;
        o.listen_address = "127.0.0.1";
        CVORKDoc doc(host, case_runner, o);
        ASSERT_FALSE(doc.OnNewDocument(0));
        const std::string label = std::string(c.service ? c.service : "(none)") + "/" + (c.local ? c.local : "(none)");
        ASSERT_EQ(case_runner.servers.size(), c.started ? 2u : 1u) << label;
        if (c.started) {
            EXPECT_EQ(case_runner.servers[1].program, "C:\\Pos\\TKV_CR.EXE");
            EXPECT_EQ(case_runner.servers[1].args,
                      (std::vector<std::string>{"-ADDR", "2", "-PORT", std::to_string(doc.listen_port()), "-IP", "127.0.0.1"}));
        }
    }
}

TEST_F(StartupTest, TestModeWarnsShowsTheProgramsAndAsksThemToLog) {
    auto doc = make(true);
    ASSERT_FALSE(doc->OnNewDocument(0));
    EXPECT_EQ(host.boxes, std::vector<std::string>{"WARNING You are running TEST mode!"});
    ASSERT_EQ(runner.servers.size(), 1u);
    EXPECT_EQ(runner.servers[0].args.back(), "-LOG");
    EXPECT_FALSE(runner.servers[0].hidden);
}

TEST_F(StartupTest, AFileServerThatDoesNotStartEndsTheStartUp) {
    runner.fail_servers = true;
    auto doc = make();
    auto failure = doc->OnNewDocument(0);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "Cannot Start Tolvan File Server: TKV_FS.EXE");
    EXPECT_EQ(host.boxes, std::vector<std::string>{"Cannot Start Tolvan File Server: TKV_FS.EXE"});
    // A good start leaves this event reset; after a failed one it must be set.
    EXPECT_TRUE(terminate_event_set());
}

TEST_F(StartupTest, APortInUseEndsTheStartUpWithTheSocketError) {
    platform::TcpSocket taken;
    // This socket takes a free port and keeps it for the whole test, so the document's own listen
    // on the same number must fail.
    ASSERT_TRUE(taken.listen(0, 5, "127.0.0.1"));
    auto doc = make();
    auto failure = doc->OnNewDocument(taken.local_port());
    ASSERT_TRUE(failure);
    // 10048 is the Winsock code for an address already in use.
    EXPECT_EQ(*failure, "Listening Socket Create Failure, Error Code: 10048");
    // The listener comes before the server programs, so a failure there leaves none to stop.
    EXPECT_TRUE(runner.servers.empty());
}

TEST_F(StartupTest, ClosingSetsTheTerminateEventAndWaitsUpToTwentySeconds) {
    auto doc = make();
    ASSERT_FALSE(doc->OnNewDocument(0));
    // False holds the close back while the servers are given time to end; state 1 is that wait.
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_EQ(doc->close_state(), 1);
    EXPECT_TRUE(terminate_event_set());
    EXPECT_FALSE(doc->SaveModified());  // a second close request while waiting changes nothing
    // The wait began at 5000, so this is 24999, one millisecond short of the limit. The next step
    // reaches 25000 and ends the wait although the servers still run.
    clock_ms += 19999;
    doc->CloseStep();
    EXPECT_EQ(doc->close_state(), 1);
    clock_ms += 1;
    doc->CloseStep();
    EXPECT_EQ(doc->close_state(), 2);
    EXPECT_TRUE(doc->SaveModified());
}

TEST_F(StartupTest, ClosingEndsAsSoonAsTheServersHaveEnded) {
    auto doc = make();
    ASSERT_FALSE(doc->OnNewDocument(0));
    doc->SaveModified();
    clock_ms += 300;
    doc->CloseStep();
    EXPECT_EQ(doc->close_state(), 1);
    // The clock is not moved between the two steps, so the change to state 2 comes from the
    // runner's answer and not from the time limit.
    runner.running = false;
    doc->CloseStep();
    EXPECT_EQ(doc->close_state(), 2);
}

TEST_F(StartupTest, ClosingWithoutServersDoesNotWait) {
    auto doc = make();
    EXPECT_TRUE(doc->SaveModified());
}

TEST_F(StartupTest, TheClockLinesComeEveryFiftyFirstTickUntilTheCloseBegins) {
    // This pins the wall clock shown in the view; clock_ms, which times the close, is separate and
    // stays at 5000 here.
    testsupport::PinnedClock pinned(2004, 8, 10, 8, 45, 3);
    auto doc = make();
    ASSERT_FALSE(doc->OpenListener(0));
    doc->Tick();
    EXPECT_EQ(doc->view().line(ViewBox::kLeft, 1), "08:45:03");
    EXPECT_EQ(doc->view().line(ViewBox::kLeft, 2), "08/10/04");
    pinned.advance(60);
    // The first tick drew the lines. The next 50 leave the old time standing although the clock
    // has moved a minute, and the 51st redraws it.
    for (int i = 0; i < 50; ++i) doc->Tick();
    EXPECT_EQ(doc->view().line(ViewBox::kLeft, 1), "08:45:03");
    doc->Tick();
    EXPECT_EQ(doc->view().line(ViewBox::kLeft, 1), "08:46:03");
    // OnNewDocument was skipped, so running is set by hand; otherwise the close would have nothing
    // to wait for.
    runner.running = true;
    doc->SaveModified();
    pinned.advance(60);
    // 51 ticks would be enough for a redraw to 08:47:03 if the close had not begun.
    for (int i = 0; i < 51; ++i) doc->Tick();
    EXPECT_EQ(doc->view().line(ViewBox::kLeft, 1), "08:46:03");
}

TEST(SiblingProbe, AServerStillRunningAfterTheLastProbeStopsTheStart) {
    testsupport::TempSiteRoot site;
    platform::SingleInstance fs;
    ASSERT_TRUE(fs.acquire("OnlyOneTKV_FS"));
    std::vector<int> sleeps;
    SiblingProbe probe;
    // Replacing the sleep records the pauses without spending them.
    probe.sleep = [&](int ms) { sleeps.push_back(ms); };
    auto failure = wait_for_sibling_exit("TKV_FS", probe);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "TKV_FS must be shutdown before TKV_TS can start");
    // There is no pause after the last probe, so the longest wait is 20 * 500 ms, or 10 seconds.
    EXPECT_EQ(sleeps, std::vector<int>(20, 500));  // 21 probes, 500 ms apart
    EXPECT_TRUE(fs.held());                          // probing never takes it away
    EXPECT_FALSE(wait_for_sibling_exit("TKV_CR", probe));
}

TEST(SiblingProbe, AServerThatEndsDuringTheProbesLetsTheStartGoOn) {
    testsupport::TempSiteRoot site;
    platform::SingleInstance cr;
    ASSERT_TRUE(cr.acquire("OnlyOneTKV_CR"));
    int probes = 0;
    SiblingProbe probe;
    probe.sleep = [&](int) {
        // The count is of pauses, not probes: the release comes in the third pause, the fourth
        // probe finds the name free, and no further pause follows.
        if (++probes == 3) cr.release();
    };
    EXPECT_FALSE(wait_for_sibling_exit("TKV_CR", probe));
    EXPECT_EQ(probes, 3);
}

TEST(SingleInstanceCheck, ASecondTerminalServerIsAlreadyRunning) {
    testsupport::TempSiteRoot site;
    // Both objects live to the end of the test, so the first still holds the name when the second
    // asks for it.
    platform::SingleInstance first, second;
    EXPECT_FALSE(take_single_instance(first));
    auto failure = take_single_instance(second);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "TKV_TS is already Running");
}

// The switch is found anywhere within an argument, in capitals only. Arguments are looked at one
// by one, so "-TES" and "T" do not join into a match.
TEST(TestSwitch, TheCommandLineContainsIt) {
    EXPECT_TRUE(has_test_switch({"-TEST"}));
    EXPECT_TRUE(has_test_switch({"x", "/opt-TEST"}));
    EXPECT_FALSE(has_test_switch({"-test"}));
    EXPECT_FALSE(has_test_switch({"-TES", "T"}));
    EXPECT_FALSE(has_test_switch({}));
}

}  // namespace
}  // namespace pos::ts
