// COMMUN.LOG and report 10: when a block is written, what it holds, and what the report lists
// and sums from the log.
#include <gtest/gtest.h>

#include "fileserver/business/reports/tests/report_site.h"

namespace pos::biz::testing {

namespace {

const std::string kHeading = "TRL POLLS  NRCV  NSND  T.O. ERROR       ";
const std::string kRule(40, '=');

class LanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In place of the site's pinned clock (which sets none again when it goes), so that the
        // test can move the time.
        platform::set_clock(&clock);
    }
    LanStatistics& lan() { return site.routines->lan(); }
    std::string log_file() { return site.file("COMMUN.LOG"); }

    platform::FixedClock clock{platform::make_local_time(2024, 3, 14, 10, 30, 15)};
    ReportSite site;
};

TEST_F(LanTest, AnIntervalWriteWaitsForItsMinutes) {
    lan().write_commun_log(-1);
    EXPECT_EQ(log_file(), "03-14-24  10:30      0\r\n");
    clock.advance(120);
    lan().write_commun_log(5);
    EXPECT_EQ(log_file(), "03-14-24  10:30      0\r\n");
    clock.advance(240);
    lan().write_commun_log(5);
    EXPECT_EQ(log_file(), "03-14-24  10:30      0\r\n03-14-24  10:36      6\r\n");
}

// An address is written when any of its counters is not 0: the errors are all this system
// counts, and a block that left them out would clear them without a trace.
TEST_F(LanTest, ErrorsCountedBeforeTheFirstWriteAreWritten) {
    lan().count_intake_error(5);
    lan().count_intake_error(5);
    lan().count_intake_error(12);
    lan().count_intake_error(70);  // no such address
    lan().write_commun_log(-1);
    EXPECT_EQ(log_file(), "03-14-24  10:30      0\r\n"
                          "  5     0     0     0     0     2\r\n"
                          " 12     0     0     0     0     1\r\n");
    lan().write_commun_log(-1);
    EXPECT_EQ(log_file().size(), 24u * 2 + 35u * 2);
}

TEST_F(LanTest, ReportListsTheLogAndSumsAddressesOneTo69) {
    site.root.write("C/Pos/COMMUN.LOG", "03-13-24  23:00      2\r\n"
                                        "  0     1     1     1     1     1\r\n"
                                        "  4    10     2     3     0     1\r\n"
                                        " 70     1     1     1     1     1\r\n"
                                        "03-13-24  23:05      3\r\n"
                                        "  4    20     4     5     0     0\r\n"
                                        "  9     5     0     0     1     0\r\n");
    site.request(4, 10);
    const std::vector<std::string> expected = {
        " LAN Communications Statistics - detail ",
        kHeading,
        kRule,
        "03-13-24  23:00      2",
        "  0     1     1     1     1     1",
        "  4    10     2     3     0     1",
        " 70     1     1     1     1     1",
        "03-13-24  23:05      3",
        "  4    20     4     5     0     0",
        "  9     5     0     0     1     0",
        "03-14-24  10:30      0",
        " ",
        "SUMMARY PER TERMINAL:",
        kHeading,
        kRule,
        "  4    30     6     8     0     1",
        "  9     5     0     0     1     0",
        "*      35     6     8     1     1",
        "Time (seconds):      5",
        "Polls/second:    7 ",
    };
    std::vector<std::string> lines = site.lines();
    while (!lines.empty() && lines.back() == blanks(40)) lines.pop_back();
    EXPECT_EQ(lines, expected);
    // The report leaves the counters at 0.
    for (const auto& c : lan().counters()) EXPECT_EQ(c, (std::array<std::int32_t, 5>{}));
}

// Of a log longer than 4000 bytes the last 4000 are read: the listing starts at the first stamp
// line after the line cut there.
TEST_F(LanTest, ALongLogIsListedFromTheFirstStampLineAfterItsLast4000Bytes) {
    // Blocks of a stamp line (24 bytes) and three counter lines (35 bytes each): 129 bytes.
    std::string log;
    std::vector<std::size_t> stamps;
    int block = 0;
    while (log.size() < 10000 - 129) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "03-13-24  %02d:%02d      0\r\n", 10 + block / 60, block % 60);
        stamps.push_back(log.size());
        log += stamp;
        for (int a : {4, 5, 6}) {
            char line[48];
            std::snprintf(line, sizeof line, "%3d%6d%6d%6d%6d%6d\r\n", a, 0, 0, 0, 0, block);
            log += line;
        }
        ++block;
    }
    log += std::string(10000 - log.size() - 2, 'x') + "\r\n";  // one long last line
    ASSERT_EQ(log.size(), 10000u);
    site.root.write("C/Pos/COMMUN.LOG", log);
    site.request(4, 10);
    auto lines = site.lines();
    ASSERT_GE(lines.size(), 4u);
    std::size_t first = 0;
    while (stamps[first] <= 6000) ++first;
    EXPECT_EQ(lines[3], log.substr(stamps[first], 22));
    // The line before it was not listed.
    EXPECT_EQ(lines[2], kRule);
}

TEST_F(LanTest, ALogThatCannotBeReadGivesAnEmptyReport) {
    site.root.mkdir("C/Pos/COMMUN.LOG");
    site.request(4, 10);
    auto frames = site.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 3);
    EXPECT_EQ(frame_number(frames[0]), 1);
}

}  // namespace
}  // namespace pos::biz::testing
