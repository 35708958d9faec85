// Waiting for a file the server prepares, sleeping through the pauses.
#include "terminal/shell/files/local_copies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/shell/files/tests/file_ops_fixture.h"

namespace pos::shell {
namespace {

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
    // n counts the pauses from 1, so the file has 512 bytes after the first pause and 256 more
    // after each later one; no two looks in a row find the same size.
    clock.on_sleep = [&](int n) {
        site.write("C/POS/POS-B", std::string(256 * static_cast<std::size_t>(n + 1), 'a'));
    };
    FileOpsEnv e = env();
    EXPECT_EQ(WaitStableFile(e, "C:\\POS\\POS-B"), 0);
    EXPECT_EQ(clock.sleeps.size(), 10u);
}

TEST_F(LocalCopiesTest, AFileThatShowsUpLateAndThenStopsGrowingIsStable) {
    clock.on_sleep = [&](int n) {
        // Three pauses of 1000 ms pass with no file. The next look finds 10 bytes, the one after a
        // 500 ms pause finds 23, and only a second 500 ms pause shows an unchanged size.
        if (n == 3) site.write("C/POS/POS-B", "first half");
        if (n == 4) site.write("C/POS/POS-B", "first half and the rest");
    };
    FileOpsEnv e = env();
    EXPECT_EQ(WaitStableFile(e, "C:\\POS\\POS-B"), 1);
    EXPECT_EQ(clock.sleeps, (std::vector<int>{1000, 1000, 1000, 500, 500}));
}

}  // namespace
}  // namespace pos::shell
