// The deposit archive's names and copies.
#include "batchtools/dovrin/deposit_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace deposit_archive_test {

namespace fs = std::filesystem;

// tm counts years from 1900 and months from 0, so Day(2005, 3, 21) stores 105, 2 and 21. The time
// fields stay zero.
std::tm Day(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return t;
}

// The name is "C" with two digits each for year, month and day. The 1999 and 2010 dates show that
// the century is dropped and that single digits are padded.
TEST(DepositArchive, BaseNameIsTheLocalDate) {
    EXPECT_EQ(ArchiveBaseName(Day(2005, 3, 21)), "C050321");
    EXPECT_EQ(ArchiveBaseName(Day(2010, 12, 1)), "C101201");
    EXPECT_EQ(ArchiveBaseName(Day(1999, 1, 9)), "C990109");
}

// Numbers start at 001 in an empty folder. The lower-case c050321.002 must count as taken although
// the file system may tell the cases apart, while the .003 of the day before must not, so the
// answer is 003.
TEST(DepositArchive, TakesTheFirstFreeNumber) {
    testsupport::TempSiteRoot site;
    const fs::path folder = site.mkdir("C/Pos/Deposits");
    EXPECT_EQ(ArchiveFileName(folder, "C050321"), "C050321.001");
    site.write("C/Pos/Deposits/C050321.001", "a");
    site.write("C/Pos/Deposits/c050321.002", "b");
    site.write("C/Pos/Deposits/C050320.003", "another day");
    EXPECT_EQ(ArchiveFileName(folder, "C050321"), "C050321.003");
}

// Numbers run from 001 to 998. With all of them taken the last name is handed out again, and the
// copy replaces that file instead of failing or going on to 999.
TEST(DepositArchive, AFullDayOverwritesTheLast) {
    testsupport::TempSiteRoot site;
    const fs::path folder = site.mkdir("C/Pos/Deposits");
    char name[32];
    // Empty files are enough, because a name is taken by existing, whatever it holds.
    for (int n = 1; n <= 998; ++n) {
        std::snprintf(name, sizeof name, "C050321.%03d", n);
        std::FILE* f = std::fopen((folder / name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_EQ(ArchiveFileName(folder, "C050321"), "C050321.998");
    const fs::path deposit = site.write("work/Credit.Dat", "the day's deposit\r\n");
    const ArchiveOutcome out = ArchiveDepositFile(platform::default_fs(), deposit, folder, Day(2005, 3, 21));
    EXPECT_TRUE(out.copied);
    EXPECT_EQ(testsupport::read_file(folder / "C050321.998"), "the day's deposit\r\n");
    EXPECT_FALSE(fs::exists(folder / "C050321.999"));
}

TEST(DepositArchive, CopiesBytesForTheOwnerOnlyAndMakesOneFolderLevel) {
    testsupport::TempSiteRoot site;
    // The NUL is added as a char because a string literal would be cut off there. With it, CR LF,
    // 0x1A and 0xFF the test catches a copy made in text mode or by C string.
    const std::string bytes = std::string("K1.ZH\r\n") + '\0' + "\x1A\xFF tail";
    const fs::path deposit = site.write("work/Credit.Dat", bytes);
    // Only Deposits is created here; Week1 is left for the archiving call to make.
    const fs::path week = site.mkdir("C/Pos/Deposits") / "Week1";

    const ArchiveOutcome out = ArchiveDepositFile(platform::default_fs(), deposit, week, Day(2005, 3, 21));
    EXPECT_TRUE(out.deposit_found);
    EXPECT_TRUE(out.copied);
    EXPECT_EQ(out.name, "C050321.001");
    EXPECT_EQ(testsupport::read_file(week / "C050321.001"), bytes);
    struct stat st {};
    ASSERT_EQ(::stat((week / "C050321.001").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions: read
    // and write for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(week), fs::directory_iterator()), 1)
        << "no temporary file is left behind";

    // Two levels are not made: the run's copy fails and says so through its outcome.
    const fs::path deep = site.path() / "C/Pos/Missing/Week2";
    // Both Missing and Week2 are absent here, and neither may be left behind halfway.
    const ArchiveOutcome failed = ArchiveDepositFile(platform::default_fs(), deposit, deep, Day(2005, 3, 21));
    EXPECT_TRUE(failed.deposit_found);
    EXPECT_FALSE(failed.copied);
    EXPECT_FALSE(fs::exists(deep));
}

// A missing deposit file is told apart from a failed copy by deposit_found, and it must not use up
// a number in the folder.
TEST(DepositArchive, NoDepositFileNoCopy) {
    testsupport::TempSiteRoot site;
    const fs::path folder = site.mkdir("C/Pos/Deposits");
    const ArchiveOutcome out =
        ArchiveDepositFile(platform::default_fs(), site.path() / "work/Credit.Dat", folder, Day(2005, 3, 21));
    EXPECT_FALSE(out.deposit_found);
    EXPECT_FALSE(out.copied);
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace deposit_archive_test
}  // namespace pos::batch
