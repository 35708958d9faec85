/*
 * Checks the text of a deposit result line and how such lines reach Cmn.Log. The line tests call
 * FormatDepositResult directly with a fixed time and compare the returned string, without touching
 * a file. The log tests share a fixture with a temporary site root and a clock that moves on
 * request; they write through write_deposit_result and read the file back, so choice of folder,
 * appending, line ends and locking are covered together. Dropped lines are not reported, so those
 * tests look for what is absent or unchanged on disk.
 */
#include "batchtools/depositlog/deposit_result.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace {

// 7 March 2024, 14:05:09 local time: the stamp "03-07-24 14:05:09".
std::tm march_7th() {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    // tm_mon counts from 0, so 2 is March and prints as "03"; tm_year counts from 1900, so it
    // holds 124 here and %y prints "24".
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    return t;
}

// One call's arguments and the whole line it must give. An empty field is written "" and not a
// null pointer, because the texts become string_views, which cannot be built from null.
struct LineCase {
    const char* what;
    int kind;
    const char* batch;
    const char* count;
    const char* amount;
    bool in_cents;
    const char* identifier;
    const char* message;
    // Includes the stamp but no line end: write_deposit_result adds the CR LF, not the formatter.
    const char* expected;
};

// Numbers and identifiers treat excess length differently: batch 12345 takes five columns and
// pushes the rest of the line one place right, while an identifier is cut to 12 characters so that
// it cannot shift the message.
TEST(DepositResultLine, FieldsInTheirColumns) {
    const LineCase cases[] = {
        {"setup error, every field empty", 3, "", "", "", true, "", "No Credit Service Defined",
         "03-07-24 14:05:09 ERROR          ****     0       0.00 ************ No Credit Service Defined"},
        {"accepted deposit", 0, "012", "25", "123456", true, "123456", "",
         "03-07-24 14:05:09 DEPOSIT OK     0012    25    1234.56       123456"},
        {"failure with a message", 1, "7", "3", "250", true, "ABC", "Duplicate Amt In: C240301.001",
         "03-07-24 14:05:09 DEPOSIT FAILED 0007     3       2.50          ABC Duplicate Amt In: C240301.001"},
        {"batch number line", 2, "7", "", "", true, "", "",
         "03-07-24 14:05:09 SET BATCH NBR  0007     0       0.00 ************"},
        {"unknown kind is an error", 7, "", "", "", true, "", "x",
         "03-07-24 14:05:09 ERROR          ****     0       0.00 ************ x"},
        {"negative kind is an error", -1, "", "", "", true, "", "x",
         "03-07-24 14:05:09 ERROR          ****     0       0.00 ************ x"},
        {"identifier of 15 keeps its first 12", 0, "1", "1", "1", true, "ABCDEFGHIJKLMNO", "",
         "03-07-24 14:05:09 DEPOSIT OK     0001     1       0.01 ABCDEFGHIJKL"},
        {"batch 1000", 0, "1000", "1", "1", true, "I", "",
         "03-07-24 14:05:09 DEPOSIT OK     1000     1       0.01            I"},
        {"batch 12345 widens its field", 0, "12345", "1", "1", true, "I", "",
         "03-07-24 14:05:09 DEPOSIT OK     12345     1       0.01            I"},
        {"count of six digits widens its field", 0, "1", "123456", "1", true, "I", "",
         "03-07-24 14:05:09 DEPOSIT OK     0001 123456       0.01            I"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(FormatDepositResult(march_7th(), c.kind, c.batch, c.count, c.amount, c.in_cents,
                                      c.identifier, c.message),
                  c.expected)
            << c.what;
    }
}

// Batch and count as the posters read them from the deposit file: leading digits count, anything
// else is 0, which shows as "****" and "    0".
TEST(DepositResultLine, BatchAndCountTexts) {
    struct Case {
        const char* batch;
        const char* count;
        const char* expected_middle;  // batch, blank, count
    } cases[] = {
        {"0", "0", "****     0"},       {"", "", "****     0"},       {"ABC", "x", "****     0"},
        {"0000", "00", "****     0"},   {"12x", "25 ", "0012    25"}, {" 12", " 25", "0012    25"},
        {"999", "99999", "0999 99999"},
    };
    for (const Case& c : cases) {
        // Amount and identifier stay fixed so that a mismatch points at batch or count. The empty
        // amount gives "      0.00", and "ID" gets ten blanks in front to fill its 12 columns.
        EXPECT_EQ(
            FormatDepositResult(march_7th(), 0, c.batch, c.count, "", true, "ID", ""),
            std::string("03-07-24 14:05:09 DEPOSIT OK     ") + c.expected_middle + "       0.00           ID")
            << "batch \"" << c.batch << "\" count \"" << c.count << "\"";
    }
}

// The amount field, ten columns right-aligned, from the text as each deposit file carries it.
TEST(DepositResultLine, AmountTexts) {
    // The sign is taken off before the text is split. For "-50" in cents that leaves cents "50"
    // and dollars 0, and the sign goes back in front as "-0.50"; split with its sign, the dollars
    // would be "-", which reads as 0 and loses it. Extra decimals are cut, not rounded.
    // "1234567890" needs eleven characters, so its field grows by one.
    struct Case {
        const char* amount;
        bool in_cents;
        const char* field;
    } cases[] = {
        // In cents, without a point.
        {"", true, "      0.00"},
        {"5", true, "      0.05"},
        {"99", true, "      0.99"},
        {"100", true, "      1.00"},
        {"123456", true, "   1234.56"},
        {"0000050", true, "      0.50"},
        {"1234567890", true, "12345678.90"},
        // A net amount below zero (more credits than sales) keeps its sign.
        {"-1234", true, "    -12.34"},
        {"-50", true, "     -0.50"},
        {"-00000050", true, "     -0.50"},
        // With a decimal point.
        {"12.5", false, "     12.50"},
        {"12.", false, "     12.00"},
        {".75", false, "      0.00"},
        {"1275", false, "      0.00"},
        {"12.345", false, "     12.34"},
        {"", false, "      0.00"},
        {"0.07", false, "      0.07"},
        {"1234.56", false, "   1234.56"},
        {"  12.5  ", false, "     12.50"},
        {"-3.20", false, "     -3.20"},
        {"-0.20", false, "     -0.20"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDepositResult(march_7th(), 0, "1", "1", c.amount, c.in_cents, "ID", ""),
                  std::string("03-07-24 14:05:09 DEPOSIT OK     0001     1 ") + c.field + "           ID")
            << "amount \"" << c.amount << "\" in cents " << c.in_cents;
    }
}

// Paths under C:\Pos are expected below site_ as C/Pos. GoogleTest builds a new fixture for each
// test, so no log file carries over from one to the next.
class DepositResultLogTest : public ::testing::Test {
  protected:
    // Makes C/Pos but not Deposits below it; a test that needs the archive parent makes it itself,
    // and one relies on its absence.
    DepositResultLogTest() : clock_(platform::make_local_time(2024, 3, 7, 14, 5, 9)) { site_.mkdir("C/Pos"); }

    // Every Cmn.Log below the site root, whatever its folder.
    std::vector<std::filesystem::path> logs() const {
        // Directory iteration has no set order, so callers should use the count or emptiness of
        // the result, not positions.
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(site_.path())) {
            if (e.path().filename() == "Cmn.Log") found.push_back(e.path());
        }
        return found;
    }

    testsupport::TempSiteRoot site_;
    // DepositResultLog keeps a reference to the clock, so this must outlive every log a test
    // builds.
    platform::FixedClock clock_;
};

TEST_F(DepositResultLogTest, LinesAppendedInOrderWithCrLf) {
    site_.write("C/Pos/Cmn.Log", "03-06-24 09:00:00 SET BATCH NBR  0012                              \r\n");
    DepositResultLog log(clock_, "");
    write_deposit_result(log, kDepositError, "", "", "", true, "", "Bad Port");
    // 14:05:09 plus 61 seconds is 14:06:10, changing both minute and second. The same log object
    // is used again, which shows that the time is read at each write and not at construction.
    clock_.advance(61);
    write_deposit_result(log, kDepositOk, "12", "2", "1500", true, "A1", "");
    EXPECT_EQ(site_.read("C/Pos/Cmn.Log"),
              "03-06-24 09:00:00 SET BATCH NBR  0012                              \r\n"
              "03-07-24 14:05:09 ERROR          ****     0       0.00 ************ Bad Port\r\n"
              "03-07-24 14:06:10 DEPOSIT OK     0012     2      15.00           A1\r\n");
}

TEST_F(DepositResultLogTest, ArchiveSubdirGetsItsOwnLogMadeOneLevel) {
    site_.mkdir("C/Pos/Deposits");
    DepositResultLog log(clock_, "Week1");
    write_deposit_result(log, kDepositFailed, "3", "", "", true, "", "Empty");
    // The folder now exists, so create_directory makes nothing and the is_directory check lets the
    // line through to the same file.
    write_deposit_result(log, kDepositFailed, "4", "", "", true, "", "Again");
    EXPECT_EQ(site_.read("C/Pos/Deposits/Week1/Cmn.Log"),
              "03-07-24 14:05:09 DEPOSIT FAILED 0003     0       0.00 ************ Empty\r\n"
              "03-07-24 14:05:09 DEPOSIT FAILED 0004     0       0.00 ************ Again\r\n");
    // A log with a subdir writes there instead of to C:\Pos\Cmn.Log, not to both.
    EXPECT_EQ(logs().size(), 1u);
}

TEST_F(DepositResultLogTest, MissingDepositsFolderDropsTheLine) {
    DepositResultLog log(clock_, "Week1");
    // file() is not a pure query: it tries to make the archive folder itself. create_directory
    // makes just the last level, so it fails while Deposits is missing.
    EXPECT_TRUE(log.file().empty());
    write_deposit_result(log, kDepositOk, "1", "1", "1", true, "", "");
    EXPECT_FALSE(std::filesystem::exists(site_.path() / "C/Pos/Deposits"));
    EXPECT_TRUE(logs().empty());
}

// The deposit program refuses such names before it runs; should one come through all the same,
// no line may land outside the archive folder.
TEST_F(DepositResultLogTest, SubdirNamingAnythingButOneFolderDropsTheLine) {
    // With Week1 in place, "Week1\..\.." starts from a real folder, so its refusal does not depend
    // on a missing one.
    site_.mkdir("C/Pos/Deposits/Week1");
    for (const char* subdir :
         {".", "..", "...", ". .", "..\\x", "../x", "Week1\\..\\..", "a\\b", "a/b", "\\x"}) {
        DepositResultLog log(clock_, subdir);
        write_deposit_result(log, kDepositOk, "1", "1", "1", true, "", "");
        // Checked inside the loop so that the first subdir reported is the one that let a line
        // through; a stray log would stay and fail the later names too.
        EXPECT_TRUE(logs().empty()) << subdir;
    }
}

TEST_F(DepositResultLogTest, LineWaitsForAnotherWriterThenIsDropped) {
    EXPECT_EQ(DepositResultLog(clock_, "").lock_wait_ms(), 2000);

    const auto file = site_.write("C/Pos/Cmn.Log", "held\r\n");
    // flock locks belong to the open file description, so this separate open conflicts with the
    // writer's own even within one process.
    const int holder = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // LOCK_NB makes the test fail at once instead of hanging if the lock is not free.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    // The holder never lets go during the write, so the whole wait runs out; 30 ms keeps the test
    // short where the default would take two seconds.
    DepositResultLog log(clock_, "", 30);
    write_deposit_result(log, kDepositOk, "1", "1", "1", true, "", "lost");
    EXPECT_EQ(site_.read("C/Pos/Cmn.Log"), "held\r\n");

    ::close(holder);
    // Closing the sole descriptor released the lock. The earlier line was dropped, not queued, so
    // "lost" must not turn up in front of "kept".
    write_deposit_result(log, kDepositOk, "1", "1", "1", true, "", "kept");
    EXPECT_EQ(site_.read("C/Pos/Cmn.Log"),
              "held\r\n03-07-24 14:05:09 DEPOSIT OK     0001     1       0.01 ************ kept\r\n");
}

}  // namespace
}  // namespace pos::batch
