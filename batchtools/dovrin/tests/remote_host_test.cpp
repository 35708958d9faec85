// Stopping the remote-control host before dialling: real processes stand for its window, and a
// StopHost script in C:\Pos ends one or not. Only the processes a test starts are looked at.
#include "batchtools/dovrin/remote_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "batchtools/dovrin/tests/fake_host.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace remote_host_test {

namespace fs = std::filesystem;
using fakes::FakeHost;

// Checks which process titles count as the remote host, and what StopPcAnywhere returns, reports
// and does when one is running. The fixture swaps the stopper's process list and its sleep for its
// own, so a test picks the processes that are seen and the pauses are recorded in sleeps. A mark
// file shows whether StopHost was started, and error holds the reason after a failure. The last
// test leaves the process list as built, to check the real scan.
TEST(RemoteHost, TitleTest) {
    const struct {
        std::string title;
        bool host;
    } rows[] = {
        {"PCANYWHERE_HOST 60", true},
        {"/opt/Symantec/pcAnywhere/awhost32 -tcp", true},
        {"awhost32 PcAnyWhere", true},
        {"pc anywhere", false},
        {"Dovrin Credit.Dat", false},
        // Only the first 131 characters of a title are looked at.
        {std::string(121, 'x') + "PCANYWHERE", true},
        {std::string(122, 'x') + "PCANYWHERE", false},
    };
    // PCANYWHERE is 10 letters: after 121 x's it ends at character 131 and is seen whole; after
    // 122 it ends at 132, loses its last letter and no longer matches.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.title);
        EXPECT_EQ(IsRemoteHostTitle(r.title), r.host);
    }
}

class StopPcAnywhereTest : public ::testing::Test {
  protected:
    testsupport::TempSiteRoot site;
    std::vector<std::int64_t> sleeps;
    RemoteHostStopper stopper;

    void SetUp() override {
        site.mkdir("C/Pos");
        // Not the pause that lands in sleeps: the tests below expect 10000 there while this stands
        // at 30000.
        stopper.stop_host_wait_ms = 30000;
        stopper.sleep = [this](std::int64_t ms) { sleeps.push_back(ms); };
    }
    void LookAt(std::vector<pid_t> pids) {
        stopper.candidates = [pids] { return pids; };
    }
    // StopHost leaves a mark in its working folder and runs `body`.
    void InstallStopHost(const std::string& body) {
        // The mark has a relative path, so it turns up in C/Pos only if StopHost was started with
        // that as its working folder.
        const fs::path p = site.write("C/Pos/StopHost", "#!/bin/sh\necho ran > started.txt\n" + body + "\n");
        fs::permissions(p, fs::perms::owner_all);
    }
    bool StopHostRan() const { return fs::exists(site.path() / "C/Pos/started.txt"); }
};

TEST_F(StopPcAnywhereTest, NothingIsStartedWhenOffOrNoHostRuns) {
    FakeHost host("PCANYWHERE_HOST", false);
    ASSERT_GT(host.pid(), 0);
    InstallStopHost("");
    std::string error;

    // A live host is listed and StopHost is installed, so only the false flag can keep it from
    // being started.
    LookAt({host.pid()});
    EXPECT_TRUE(stopper.StopPcAnywhere(false, error));

    // Another program only: its title does not name the host.
    FakeHost other("REMOTE_DESKTOP_HOST", false);
    LookAt({other.pid()});
    EXPECT_TRUE(stopper.StopPcAnywhere(true, error));

    EXPECT_FALSE(StopHostRan());
    EXPECT_TRUE(sleeps.empty());
    EXPECT_FALSE(host.Ended());
    EXPECT_EQ(error, "");
}

TEST_F(StopPcAnywhereTest, AHostWithoutStopHostFails) {
    FakeHost host("pcAnywhere-host", false);
    LookAt({host.pid()});
    std::string error;
    EXPECT_FALSE(stopper.StopPcAnywhere(true, error));
    EXPECT_EQ(error, "PC Anywhere is Running and C:\\Pos\\StopHost.Exe does not exist");
    EXPECT_FALSE(host.Ended());
}

TEST_F(StopPcAnywhereTest, StopHostEndsTheHost) {
    FakeHost host("PCANYWHERE_HOST", true);
    LookAt({host.pid()});
    // The host ignores a close request: only StopHost can end it.
    InstallStopHost("kill -KILL " + std::to_string(host.pid()));
    // A killed process may take a moment to vanish, so this sleep waits for the host to end, up to
    // 30 real seconds, before the stopper goes on. It still records the 10000 asked for.
    stopper.sleep = [&](std::int64_t ms) {
        sleeps.push_back(ms);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!host.Ended() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    std::string error;
    EXPECT_TRUE(stopper.StopPcAnywhere(true, error)) << error;
    EXPECT_TRUE(StopHostRan()) << "started in C:\\Pos";
    EXPECT_EQ(sleeps, std::vector<std::int64_t>{10000});
}

TEST_F(StopPcAnywhereTest, AHostThatStaysFails) {
    FakeHost host("PCANYWHERE_HOST", true);
    LookAt({host.pid()});
    // An exit code of 0 from StopHost is not enough: the host still runs after the pause, so the
    // result is a failure.
    InstallStopHost("exit 0");
    std::string error;
    EXPECT_FALSE(stopper.StopPcAnywhere(true, error));
    EXPECT_EQ(error, "PC Anywhere Could Not be Stopped");
    EXPECT_TRUE(StopHostRan());
    EXPECT_EQ(sleeps, std::vector<std::int64_t>{10000});
    EXPECT_FALSE(host.Ended());
}

TEST(RemoteHost, TheMachineScanSkipsThisProgram) {
    RemoteHostStopper stopper;
    const std::vector<pid_t> pids = stopper.candidates();
    EXPECT_FALSE(pids.empty());
    EXPECT_EQ(std::find(pids.begin(), pids.end(), ::getpid()), pids.end());
}

}  // namespace remote_host_test
}  // namespace pos::batch
