// Copies from the server's share that never leave a program without its last good copy.
#include "common/sharefiles/share_copies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testsupport/fault_fs.h"
#include "platform/testsupport/temp_site.h"

namespace pos::shell {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so the files and faults that one test sets
// up do not reach the next.
class ShareCopiesTest : public ::testing::Test {
  protected:
    testsupport::TempSiteRoot site;
    testsupport::FaultFileSystem faults;
};

TEST_F(ShareCopiesTest, ACopyKeepsTheSourcesTimeAndReplacesTheTarget) {
    const auto source = site.write("shares/SERVER1/C/POS/S_DSCNT.DAT", "new discounts");
    site.write("C/POS/S_DSCNT.DAT", "old");
    // Thirty hours back, so that the time of the copying itself cannot pass for the source's time.
    const auto when = fs::last_write_time(source) - std::chrono::hours(30);
    fs::last_write_time(source, when);
    // The UNC name stands for the file written above under shares/SERVER1, the drive name for the
    // one under C. The checks below mean nothing without a copy, hence the ASSERT.
    ASSERT_TRUE(copy_file_safely(faults, "\\\\SERVER1\\C\\POS\\S_DSCNT.DAT", "C:\\POS\\S_DSCNT.DAT"));
    EXPECT_EQ(site.read("C/POS/S_DSCNT.DAT"), "new discounts");
    EXPECT_EQ(fs::last_write_time(site.path() / "C/POS/S_DSCNT.DAT"), when);
    EXPECT_EQ(modified_time("C:\\POS\\S_DSCNT.DAT"), modified_time("\\\\SERVER1\\C\\POS\\S_DSCNT.DAT"));
}

TEST_F(ShareCopiesTest, ACopyIntoAMissingFolderOrFromAMissingFileFails) {
    site.write("C/POS/Orderw.Que", "queue");
    // Nothing in this test has made C/RunDir: the copy has to fail there, not create the folder.
    EXPECT_FALSE(copy_file_safely(faults, "C:\\POS\\Orderw.Que", "C:\\RunDir\\ORDER.QUE"));
    EXPECT_FALSE(copy_file_safely(faults, "C:\\POS\\none", "C:\\POS\\other"));
    EXPECT_FALSE(fs::exists(site.path() / "C/POS/other"));
}

// The previous local data base stays whole when the copy of its data file or of its index
// fails halfway; no temporary file is left behind.
TEST_F(ShareCopiesTest, APairCopyThatFailsHalfwayLeavesThePreviousPairIntact) {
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
    // A budget of 150000 bytes ends halfway through the 300000 of the data file; 320000 covers
    // that file and leaves 20000 for the 40000 of the index.
    for (const auto& c : cases) {
        faults.heal();
        faults.fail_after_bytes(c.bytes);
        faults.fail_rename(c.fail_rename);
        EXPECT_FALSE(copy_pair_safely(faults, "C:\\POS\\POS-B", "C:\\POS\\POS-B.XXX", "C:\\RunDir\\POS-R",
                                      "C:\\RunDir\\POS-R.XXX"))
            << c.name;
        // New data beside an old index would no longer be a pair, so both targets are compared in
        // each case.
        EXPECT_EQ(site.read("C/RunDir/POS-R"), "old data") << c.name;
        EXPECT_EQ(site.read("C/RunDir/POS-R.XXX"), "old index") << c.name;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(site.path() / "C/RunDir"))
            left.push_back(e.path().filename());
        // The old data file and its index make two entries; a third would be a leftover.
        EXPECT_EQ(left.size(), 2u) << c.name;
    }
    // With the faults gone the same call succeeds, so the failures above came from the faults and
    // not from the paths.
    faults.heal();
    ASSERT_TRUE(copy_pair_safely(faults, "C:\\POS\\POS-B", "C:\\POS\\POS-B.XXX", "C:\\RunDir\\POS-R",
                                 "C:\\RunDir\\POS-R.XXX"));
    EXPECT_EQ(site.read("C/RunDir/POS-R"), std::string(300000, 'N'));
    EXPECT_EQ(site.read("C/RunDir/POS-R.XXX"), std::string(40000, 'n'));
}

}  // namespace
}  // namespace pos::shell
