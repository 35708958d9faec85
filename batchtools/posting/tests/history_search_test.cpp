/*
 * Checks the search that tells whether a deposit with the same summary values already lies in the
 * archive folder. The date rule is tested alone first; the later tests write small archive files
 * into a temporary site and search them, handing in Summary as the parser of the lines to compare.
 * The time of the search is passed in as an argument, so a file's age does not depend on the day
 * the tests run. Batches sent without an answer have a search of their own, which takes no time at
 * all.
 */
#include "batchtools/posting/history_search.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace {

// The time of day defaults to midnight, so Local(2005, 3, 21) is the first second of that day.
std::time_t Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::make_local_time(y, mo, d, h, mi, s);
}

// The six digits after the C are read as year, month and day. 21 March plus 30 days is 20 April
// 00:00: that second still counts as recent, the next one does not. The days are calendar days:
// where the clocks change in between, 30 times 24 hours would miss this limit by an hour.
TEST(CheckFileDateRange, RecentWhileTheDatesMidnightPlusThirtyDaysIsNotPast) {
    struct Row {
        const char* name;
        std::time_t now;
        bool recent;
    };
    const Row rows[] = {
        {"C050321.001", Local(2005, 3, 21, 12), true},
        {"C050321.001", Local(2005, 4, 19, 23, 59, 59), true},
        {"C050321.001", Local(2005, 4, 20, 0, 0, 0), true},  // compared until 20 April 00:00
        {"C050321.001", Local(2005, 4, 20, 0, 0, 1), false},
        {"C990105.001", Local(2005, 3, 21), false},  // 1999
        {"C990105.001", Local(1999, 1, 20), true},   // 99 is 1999, not 2099
        {"C691231.001", Local(2069, 12, 31), true},  // below 70: 2069
        {"C700101.001", Local(1970, 1, 2), true},    // 70: 1970
        {"c050321.XYZ", Local(2005, 3, 22), true},   // any case, any extension
        {"C0503X1.001", Local(2005, 3, 22), false},  // no date in the name
        {"C051321.001", Local(2005, 3, 22), false},  // month 13
        {"C050230.001", Local(2005, 3, 1), false},   // 30 February
        {"C040229.001", Local(2004, 3, 1), true},    // 2004 is a leap year
        {"C0503", Local(2005, 3, 22), false},
    };
    for (const Row& r : rows) EXPECT_EQ(CheckFileDateRange(r.name, 30, r.now), r.recent) << r.name;
}

// A summary record of the test's own: "T" then the count and the amount, blank-separated.
std::optional<std::vector<std::string>> Summary(std::string_view line) {
    // Two characters are needed before substr(2) below, which throws when it starts beyond the end
    // of the line.
    if (line.size() < 2 || line[0] != 'T') return std::nullopt;
    const std::string rest(line.substr(2));
    // "T 12 5000" leaves "12 5000", split at the first blank into "12" and "5000". The amount runs
    // to the end of the line, so a line ending left on it would become part of the value.
    const std::size_t blank = rest.find(' ');
    if (blank == std::string::npos) return std::nullopt;
    return std::vector<std::string>{rest.substr(0, blank), rest.substr(blank + 1)};
}

class HistorySearch : public ::testing::Test {
  protected:
    std::filesystem::path Archive() const { return site_.path() / "C/Pos/Deposits"; }
    void Write(const std::string& name, const std::string& text) {
        site_.write("C/Pos/Deposits/" + name, text);
    }
    std::string Search(const std::vector<std::string>& values, std::time_t now) const {
        return CheckForDuplicateInHistoryFiles(Archive(), values, Summary, now);
    }

    testsupport::TempSiteRoot site_;
};

TEST_F(HistorySearch, FindsTheFirstRecentFileWithTheSameValues) {
    const std::time_t now = Local(2005, 3, 31, 10);
    Write("C050321.001", "H\r\nD\r\nT 12 5000\r\n");
    // Files 002 and 003 both match "4000X" when case is ignored, and the earlier name is the
    // answer. A comparison with regard to case would return 003.
    Write("C050321.002", "H\r\nD\r\nT 12 4000x\r\n");
    Write("C050321.003", "H\r\nD\r\nT 12 4000X\r\n");
    // 1 March plus 30 days is 31 March 00:00, ten hours before now, so the file is too old. The
    // next file's limit is 1 April 00:00.
    Write("C050301.001", "H\r\nT 13 7000\r\n");  // 30 days and 10 hours old
    Write("C050302.001", "H\r\nT 13 8000\r\n");
    Write("X050321.001", "T 14 9000\r\n");      // not an archive name
    Write("C0503211.001", "T 14 9000\r\n");     // nor this
    site_.mkdir("C/Pos/Deposits/C050322.001");  // a folder with an archive's name

    EXPECT_EQ(Search({"12", "5000"}, now), "C050321.001");
    EXPECT_EQ(Search({"12", "4000X"}, now), "C050321.002") << "values compared without regard to case";
    EXPECT_EQ(Search({"13", "7000"}, now), "") << "older than 30 days";
    EXPECT_EQ(Search({"13", "8000"}, now), "C050302.001");
    EXPECT_EQ(Search({"14", "9000"}, now), "");
    EXPECT_EQ(Search({"12", "5001"}, now), "");
    EXPECT_EQ(CheckForDuplicateInHistoryFiles(site_.path() / "Nowhere", {"12", "5000"}, Summary, now), "");
}

TEST_F(HistorySearch, NamesAreSearchedInOrderAndOnlyAFilesFirstSummaryCounts) {
    const std::time_t now = Local(2005, 3, 31, 10);
    Write("C050321.002", "T 12 5000\r\n");
    // The small c shows that names are ordered without regard to case: in plain byte order
    // "C050321.002" would come first.
    Write("c050321.001", "T 12 5000\r\n");
    EXPECT_EQ(Search({"12", "5000"}, now), "c050321.001");

    EXPECT_TRUE(CheckSingleHistoryFileForDuplicate(Archive() / "C050321.002", {"12", "5000"}, Summary));
    // The first summary line, "T 1 100", decides for the whole file; the matching "T 12 6000"
    // behind it does not count.
    Write("C050325.001", "H\r\nT 1 100\r\nT 12 6000\r\n");
    EXPECT_FALSE(CheckSingleHistoryFileForDuplicate(Archive() / "C050325.001", {"12", "6000"}, Summary));
    EXPECT_EQ(Search({"12", "6000"}, now), "");
    // No such file was written: a file that cannot be read is no duplicate.
    EXPECT_FALSE(CheckSingleHistoryFileForDuplicate(Archive() / "C050399.001", {"12", "6000"}, Summary));
}

// A copy still being written (a run ended while it wrote one) is no deposit; nor is the mark of a
// batch sent without an answer, which only its own search finds, whatever its age.
TEST_F(HistorySearch, TemporaryCopiesAreNoDepositsAndUnansweredBatchesAreFoundApart) {
    const std::time_t now = Local(2005, 3, 31, 10);
    Write("C050321.001.tmp18354", "T 12 5000\r\n");
    Write("Unanswered.001", "H\r\nT 13 7000\r\n");
    Write("Unanswered.002.tmp18355", "T 14 9000\r\n");
    Write("C050301.001", "T 15 1000\r\n");  // 30 days and 10 hours old
    EXPECT_EQ(Search({"12", "5000"}, now), "");
    EXPECT_EQ(Search({"13", "7000"}, now), "");

    // A mark is known by its name alone. The temporary copy of a mark and the ordinary archive
    // file below hold matching values, and are still not found here.
    EXPECT_EQ(FindUnansweredBatch(Archive(), {"13", "7000"}, Summary), "Unanswered.001");
    EXPECT_EQ(FindUnansweredBatch(Archive(), {"14", "9000"}, Summary), "");
    EXPECT_EQ(FindUnansweredBatch(Archive(), {"12", "5000"}, Summary), "");
    EXPECT_EQ(FindUnansweredBatch(Archive(), {"15", "1000"}, Summary), "");
    EXPECT_EQ(FindUnansweredBatch(site_.path() / "Nowhere", {"13", "7000"}, Summary), "");
}

}  // namespace
}  // namespace pos::batch
