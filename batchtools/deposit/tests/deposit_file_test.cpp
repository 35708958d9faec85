// The deposit file: text-mode line ends, written whole or not at all.
#include "batchtools/deposit/deposit_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/testsupport/fault_fs.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace {

// The names in the folder, to tell that no temporary file stays behind.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    // Directory iteration has no defined order, hence the sort before the names are compared.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct DepositFileTest : ::testing::Test {
    testsupport::TempSiteRoot root;
    std::filesystem::path folder = root.mkdir("work");
    std::filesystem::path path = folder / "Credit.Dat";
    DepositFile deposit;

    void SetUp() override {
        // The second line is split in the middle of its digits: pieces must join with nothing
        // between them, and only a line feed ends a line.
        deposit.Write("K1.ZH@@@@\n");
        deposit.Write("D@@@@12");
        deposit.Write("34\nT\n");
    }
};

TEST_F(DepositFileTest, LineFeedsBecomeCrLf) {
    EXPECT_EQ(deposit.bytes(), "K1.ZH@@@@\r\nD@@@@1234\r\nT\r\n");
    DepositFile bare;
    // The existing CR is kept and the line feed still gets its own, which makes two. Text passed
    // to Write should therefore end its lines with a bare line feed.
    bare.Write("a\r\nb");
    EXPECT_EQ(bare.bytes(), "a\r\r\nb")
        << "a text-mode write turns every line feed, whatever stands before it";
}

TEST_F(DepositFileTest, CommitWritesTheBytesForTheOwnerOnly) {
    ASSERT_TRUE(deposit.Commit(platform::default_fs(), path));
    EXPECT_EQ(testsupport::read_file(path), "K1.ZH@@@@\r\nD@@@@1234\r\nT\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode, leaving the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The temporary file must have been renamed, not copied, or a second name would show here.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Credit.Dat"});
}

TEST_F(DepositFileTest, CommitReplacesAnOlderFile) {
    // A leftover from an earlier batch; the new bytes must replace it whole, with nothing appended
    // or kept.
    root.write("work/Credit.Dat", "old batch\r\n");
    ASSERT_TRUE(deposit.Commit(platform::default_fs(), path));
    EXPECT_EQ(testsupport::read_file(path), "K1.ZH@@@@\r\nD@@@@1234\r\nT\r\n");
}

// A failed commit leaves no deposit file at all, an older one included: the posting program must
// not find yesterday's batch where today's failed.
TEST_F(DepositFileTest, AFailedCommitLeavesNoDepositFile) {
    struct Case {
        const char* what;
        void (*fault)(testsupport::FaultFileSystem&);
    };
    // Each case breaks a different step of the commit. The deposit is 25 bytes long, so a limit of
    // 12 falls just inside its second line, after part of the data has been accepted.
    const Case cases[] = {
        {"disk full mid-file", [](testsupport::FaultFileSystem& f) { f.fail_after_bytes(12); }},
        {"write fails", [](testsupport::FaultFileSystem& f) { f.fail_after_writes(0); }},
        {"sync fails", [](testsupport::FaultFileSystem& f) { f.fail_sync(true); }},
        {"rename fails", [](testsupport::FaultFileSystem& f) { f.fail_rename(true); }},
        {"create fails", [](testsupport::FaultFileSystem& f) { f.fail_open(true); }},
    };
    for (const Case& tc : cases) {
        // With an older file the test shows that Commit discards it; without one, that the failed
        // attempt leaves no temporary file and that Discard copes with a missing path.
        for (bool had_old : {true, false}) {
            SCOPED_TRACE(std::string(tc.what) + (had_old ? ", older file" : ", no older file"));
            // The checks below do not stop the loop, so a file left by one failing case is removed
            // here before it can affect the next.
            std::filesystem::remove(path);
            if (had_old) root.write("work/Credit.Dat", "old batch\r\n");
            // A new file system for each round keeps one case's fault from adding to another's.
            testsupport::FaultFileSystem fs;
            tc.fault(fs);
            // Commit does not change the deposit, so the same object serves for all ten rounds.
            EXPECT_FALSE(deposit.Commit(fs, path));
            EXPECT_TRUE(Names(folder).empty());
        }
    }
}

}  // namespace
}  // namespace pos::batch
