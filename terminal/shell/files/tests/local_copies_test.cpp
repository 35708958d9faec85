// Waiting for a file the server prepares, and copies that never leave the terminal without its
// last good copy.
#include "terminal/shell/files/local_copies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "terminal/shell/files/tests/file_ops_fixture.h"

namespace pos::shell {
namespace {

namespace fs = std::filesystem;

class LocalCopiesTest : public testing::FileOpsTest {};

TEST_F(LocalCopiesTest, AFileOfAHundredBytesThatKeepsItsSizeIsStableAfterOnePause) {
    site.write("C/POS/Orderw.Que", std::string(100, 'q'));
    FileOpsEnv e = env();
    EXPECT_EQ(WaitStableFile(e, "\\\\127.0.0.1\\C\\POS\\Orderw.Que"), 1);
    // The two looks that found 100 bytes were taken across a pause.
    EXPECT_EQ(clock.sleeps, (std::vector<int>{kStableFileGrowingPauseMs}));
}

TEST_F(LocalCopiesTest, AMissingFileIsGivenUpAfterTenSeconds) {
    FileOpsEnv e = env();
    EXPECT_EQ(WaitStableFile(e, "C:\\POS\\Orderw.Que"), 0);
    EXPECT_EQ(clock.sleeps.size(), 10u);
    EXPECT_EQ(clock.slept_ms, 10000);
}

TEST_F(LocalCopiesTest, AFileThatGrowsBetweenTheLooksIsNeverStable) {
    site.write("C/POS/POS-B", std::string(256, 'a'));
    clock.on_sleep = [&](int n) {
        site.write("C/POS/POS-B", std::string(256 * static_cast<std::size_t>(n + 1), 'a'));
    };
    FileOpsEnv e = env();
    EXPECT_EQ(WaitStableFile(e, "C:\\POS\\POS-B"), 0);
    EXPECT_EQ(clock.sleeps.size(), 10u);
}

TEST_F(LocalCopiesTest, AFileThatShowsUpLateAndThenStopsGrowingIsStable) {
    clock.on_sleep = [&](int n) {
        if (n == 3) site.write("C/POS/POS-B", "first half");
        if (n == 4) site.write("C/POS/POS-B", "first half and the rest");
    };
    FileOpsEnv e = env();
    EXPECT_EQ(WaitStableFile(e, "C:\\POS\\POS-B"), 1);
    EXPECT_EQ(clock.sleeps, (std::vector<int>{1000, 1000, 1000, 500, 500}));
}

TEST_F(LocalCopiesTest, ACopyKeepsTheSourcesTimeAndReplacesTheTarget) {
    const auto source = site.write("shares/SERVER1/C/POS/S_DSCNT.DAT", "new discounts");
    site.write("C/POS/S_DSCNT.DAT", "old");
    const auto when = fs::last_write_time(source) - std::chrono::hours(30);
    fs::last_write_time(source, when);
    ASSERT_TRUE(copy_file_safely(faults, "\\\\SERVER1\\C\\POS\\S_DSCNT.DAT", "C:\\POS\\S_DSCNT.DAT"));
    EXPECT_EQ(site.read("C/POS/S_DSCNT.DAT"), "new discounts");
    EXPECT_EQ(fs::last_write_time(site.path() / "C/POS/S_DSCNT.DAT"), when);
    EXPECT_EQ(modified_time("C:\\POS\\S_DSCNT.DAT"), modified_time("\\\\SERVER1\\C\\POS\\S_DSCNT.DAT"));
}

TEST_F(LocalCopiesTest, ACopyIntoAMissingFolderOrFromAMissingFileFails) {
    site.write("C/POS/Orderw.Que", "queue");
    EXPECT_FALSE(copy_file_safely(faults, "C:\\POS\\Orderw.Que", "C:\\RunDir\\ORDER.QUE"));
    EXPECT_FALSE(copy_file_safely(faults, "C:\\POS\\none", "C:\\POS\\other"));
    EXPECT_FALSE(fs::exists(site.path() / "C/POS/other"));
}

// The previous local data base stays whole when the copy of its data file or of its index
// fails halfway; no temporary file is left behind.
TEST_F(LocalCopiesTest, APairCopyThatFailsHalfwayLeavesThePreviousPairIntact) {
    site.write("C/POS/POS-B", std::string(300000, 'N'));
    site.write("C/POS/POS-B.XXX", std::string(40000, 'n'));
    site.write("C/RunDir/POS-R", "old data");
    site.write("C/RunDir/POS-R.XXX", "old index");
    struct Case {
        const char* name;
        long long bytes;  // the write budget
        bool fail_rename;
    } cases[] = {
        {"data file half written", 150000, false},
        {"index half written", 320000, false},
        {"renames refused", -1, true},
    };
    for (const auto& c : cases) {
        faults.heal();
        faults.fail_after_bytes(c.bytes);
        faults.fail_rename(c.fail_rename);
        EXPECT_FALSE(copy_pair_safely(faults, "C:\\POS\\POS-B", "C:\\POS\\POS-B.XXX", "C:\\RunDir\\POS-R",
                                      "C:\\RunDir\\POS-R.XXX"))
            << c.name;
        EXPECT_EQ(site.read("C/RunDir/POS-R"), "old data") << c.name;
        EXPECT_EQ(site.read("C/RunDir/POS-R.XXX"), "old index") << c.name;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(site.path() / "C/RunDir"))
            left.push_back(e.path().filename());
        EXPECT_EQ(left.size(), 2u) << c.name;
    }
    faults.heal();
    ASSERT_TRUE(copy_pair_safely(faults, "C:\\POS\\POS-B", "C:\\POS\\POS-B.XXX", "C:\\RunDir\\POS-R",
                                 "C:\\RunDir\\POS-R.XXX"));
    EXPECT_EQ(site.read("C/RunDir/POS-R"), std::string(300000, 'N'));
    EXPECT_EQ(site.read("C/RunDir/POS-R.XXX"), std::string(40000, 'n'));
}

}  // namespace
}  // namespace pos::shell
