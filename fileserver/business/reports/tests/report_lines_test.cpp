// The two report outputs: send_report_line (heading frame, frames of three lines, the report
// file of 128-byte records, the 800-frame cut) and report_line_out's file failures; and the
// report titles a site's titler.doc gives them.
#include <gtest/gtest.h>

#include "fileserver/business/reports/tests/report_site.h"
#include "fileserver/business/shared/report_line.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::biz::testing {

namespace {

// A frame of send_report_line: marker, number, 134, three lines, nine blanks.
std::string frame(int marker, int number, const std::string& l1, const std::string& l2,
                  const std::string& l3) {
    std::string f;
    f += static_cast<char>(marker);
    f += static_cast<char>(number & 0xFF);
    f += static_cast<char>(number >> 8);
    f += static_cast<char>(134);
    f += '\0';
    return f + l1 + l2 + l3 + blanks(9);
}

std::string text40(const std::string& s) {
    return s + blanks(40 - s.size());
}

class ReportLinesTest : public ::testing::Test {
  protected:
    void SetUp() override { site.create_db(); }
    void report(int number, int lines, bool to_file = false, int server = 0) {
        ReportArea& area = site.routines->area();
        area.number = static_cast<std::int16_t>(number);
        area.to_file = to_file;
        area.server = static_cast<std::int16_t>(server);
        ReportLines& out = site.routines->lines();
        out.send_report_line(0, nullptr);
        for (int i = 1; i <= lines; ++i)
            out.send_report_line(1, ReportLine(" line " + std::to_string(i)).data());
        out.send_report_line(2, nullptr);
    }
    ReportSite site;
};

TEST_F(ReportLinesTest, FiveLinesGoAsHeadingFrameTwoFramesAndTheLastFrame) {
    report(2, 5);
    const std::string title1 = "         02 EMPLOYEES On  shift         ";
    const std::string title2 = " Crd# Emply Name  On  Off  Job  Time Op ";
    EXPECT_EQ(site.frames(), (std::vector<std::string>{
                                 frame(0, 1, title1, blanks(40), title2),
                                 frame(0, 2, text40(" line 1"), text40(" line 2"), text40(" line 3")),
                                 frame(0, 3, text40(" line 4"), text40(" line 5"), blanks(40)),
                                 frame(3, 4, blanks(40), blanks(40), blanks(40)),
                             }));
}

TEST_F(ReportLinesTest, ZeroCountsAndAmountsAreBlanked) {
    ReportArea& area = site.routines->area();
    area.number = 4;
    area.to_file = false;
    ReportLines& out = site.routines->lines();
    out.send_report_line(0, nullptr);
    out.send_report_line(1, ReportLine("A 0 B   0.00 C .00 D 10.00").data());
    out.send_report_line(2, nullptr);
    auto frames = site.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].substr(5, 40), text40("A   B        C     D 10.00"));
}

TEST_F(ReportLinesTest, HeadingsOfServerAndFuelReports) {
    report(25, 0, false, 42);
    auto frames = site.frames();
    ASSERT_EQ(frames.size(), 2u);
    std::string title = " 25   Charge Tips & Trans / Server#xxxx ";
    title.replace(35, 4, "0042");
    EXPECT_EQ(frames[0].substr(5, 40), title);
    site.routines->lines().set_fuel_heading('2', "031424");
    report(85, 0);
    frames = site.frames();
    ASSERT_EQ(frames.size(), 2u);
    std::string fuel = " 8x    TANK Sales Volume         MMDDYY ";
    fuel.replace(1, 2, "85");
    fuel[30] = '2';
    fuel.replace(33, 6, "031424");
    EXPECT_EQ(frames[0].substr(5, 40), fuel);
    EXPECT_EQ(frames[0].substr(85, 40), " Tank# Gal/Shift    Gal/Day   Gal/ToDate");
}

// With the to-file flag the lines go to "RPrrMMDD" as 42-byte text lines in 128-byte records,
// the last filled up with 0x1A; only the last frame goes to the terminal.
TEST_F(ReportLinesTest, ReportTwelveGoesToTheFileOfReportTwo) {
    site.request(5, 12);
    auto frames = site.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], frame(3, 2, blanks(40), blanks(40), blanks(40)));
    const std::string text = "         02 EMPLOYEES On  shift         \r\n" + blanks(40) + "\r\n" +
                             " Crd# Emply Name  On  Off  Job  Time Op \r\n";
    EXPECT_EQ(site.file("RP020314"), text + std::string(128 - text.size(), '\x1a'));
}

TEST_F(ReportLinesTest, FramesAfter800AreNotSentButTheLastFrameIs) {
    report(4, 3 * 805);
    auto frames = site.frames();
    ASSERT_EQ(frames.size(), 801u);
    EXPECT_EQ(frame_number(frames[799]), 800);
    EXPECT_EQ(frames[800][0], 3);
    EXPECT_EQ(frame_number(frames[800]), 807);
}

// A line that shows nowhere (past the cut, no file) may be only counted: the frames are the
// same as with the line made, the last frame numbered as the whole report's; with the to-file
// flag every line shows.
TEST_F(ReportLinesTest, LinesPastTheCutMayBeOnlyCountedAndTheFramesStayTheSame) {
    ReportArea& area = site.routines->area();
    area.number = 4;
    ReportLines& out = site.routines->lines();
    std::vector<std::vector<std::string>> runs;
    for (bool count_only : {false, true}) {
        area.to_file = false;
        out.send_report_line(0, nullptr);
        int counted = 0;
        for (int i = 1; i <= 3 * 805; ++i) {
            if (count_only && !out.next_line_shown()) {
                out.count_line();
                ++counted;
            } else {
                out.send_report_line(1, ReportLine(" line " + std::to_string(i)).data());
            }
        }
        out.send_report_line(2, nullptr);
        runs.push_back(site.frames());
        // The heading is frame 1: frames 2 to 800 carry lines 1 to 2397.
        if (count_only) {
            EXPECT_EQ(counted, 3 * 805 - 3 * 799);
        }
    }
    ASSERT_EQ(runs[1].size(), 801u);
    EXPECT_EQ(frame_number(runs[1][800]), 807);
    EXPECT_EQ(runs[0], runs[1]);
    area.to_file = true;
    out.send_report_line(0, nullptr);
    for (int i = 1; i <= 3 * 805; ++i) out.send_report_line(1, ReportLine(" line").data());
    EXPECT_TRUE(out.next_line_shown());
    out.send_report_line(2, nullptr);
}

// ---- report_line_out: file failures ----

TEST(ReportOutputFile, AWriteErrorPartWayIsShownAndLoggedAndTheEndFrameSent) {
    testsupport::FaultFileSystem faults;
    ReportSite site(faults);
    site.create_db();
    ReportArea& area = site.routines->area();
    area.number = 9;
    area.to_file = true;
    ReportOutput& out = site.routines->output();
    out.report_line_out(0, 5, nullptr);
    faults.fail_after_writes(0);
    for (int i = 0; i < 2000; ++i) out.report_line_out(1, 5, ReportLine(" a line").data());
    out.report_line_out(2, 5, nullptr);
    faults.heal();
    EXPECT_EQ(site.status.count(queues::kErrorText, "Cannot write report file RP090314"), 1);
    EXPECT_TRUE(site.logged("Cannot write report file RP090314"));
    auto frames = site.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 3);
}

TEST(ReportOutputFile, AFileReportWithoutLinesEndsWithAFrameOfZeros) {
    ReportSite site;
    site.create_db();
    ReportArea& area = site.routines->area();
    area.number = 64;
    area.to_file = true;
    ReportOutput& out = site.routines->output();
    out.report_line_out(0, 5, nullptr);
    out.report_line_out(2, 5, nullptr);
    std::string end(134, '\0');
    end[0] = 3;
    EXPECT_EQ(site.frames(), std::vector<std::string>{end});
    EXPECT_EQ(site.file("RP640314"), "");
}

// A line shorter than 40 characters ends at its NUL in the file; the terminal gets the 40 bytes.
TEST(ReportOutputFile, ATerminatedLineIsCutInTheFileOnly) {
    ReportSite site;
    site.create_db();
    ReportArea& area = site.routines->area();
    area.number = 10;
    area.to_file = true;
    ReportOutput& out = site.routines->output();
    out.report_line_out(0, 5, nullptr);
    out.report_line_out(1, 5, ReportLine::terminated("short").data());
    out.report_line_out(2, 5, nullptr);
    EXPECT_EQ(site.file("RP100314"), "short\r\n");
    auto frames = site.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].substr(5, 40), "short" + std::string(35, '\0'));
}

// A line with text after a NUL (a title padded with NULs ahead of its amounts) keeps that text
// in the file, its NULs as blanks; a line that ends with NULs and blanks still ends at its NUL.
TEST(ReportOutputFile, TextAfterANulIsKeptWithTheNulsAsBlanks) {
    ReportSite site;
    site.create_db();
    ReportArea& area = site.routines->area();
    area.number = 10;
    area.to_file = true;
    std::string padded = "FOOD" + std::string(16, '\0') + "    12     1234.50";
    padded += std::string(40 - padded.size(), '\0');
    const std::string short_then_blanks = std::string("DRINKS") + '\0' + std::string(33, ' ');
    ReportOutput& out = site.routines->output();
    out.report_line_out(0, 5, nullptr);
    out.report_line_out(1, 5, padded.data());
    out.report_line_out(1, 5, short_then_blanks.data());
    out.report_line_out(2, 5, nullptr);
    EXPECT_EQ(site.file("RP100314"), "FOOD" + std::string(16, ' ') + "    12     1234.50\r\nDRINKS\r\n");
}

// The report area's server number: the request's for the performance statements, 0 for the
// reports that take none; report 55 gets its printer as an argument only.
TEST(ReportDispatchArea, TheServerNumberIsTheStatementsAndZeroForReportFiftyFive) {
    ReportSite site;
    site.create_db();
    const std::pair<int, int> cases[] = {{5, 7}, {16, 7}, {55, 0}, {68, 0}, {1, 0}, {45, 0}};
    for (auto [number, kept] : cases) {
        SCOPED_TRACE(number);
        site.routines->area().server = -1;
        site.request(5, number, 7);
        EXPECT_EQ(site.routines->area().server, kept);
    }
}

// ---- the titles ----

struct TitlerCase {
    const char* name;
    std::string file_line;
    int title, line;
    std::string expected;  // the title line afterwards
};

TEST(ReportTitlesFromTitler, LinesOfTheTitlerFile) {
    const std::string title5 = " 05 Performance STATEMENT by   FACILITY ";
    const TitlerCase cases[] = {
        {"a 12-character text", "051ACME SALES", 5, 1, "ACME SALES" + blanks(30)},
        {"exactly 12 characters", "051TWELVE CHARS", 5, 1, "TWELVE CHARS" + blanks(28)},
        {"title 41", "411ACME", 5, 1, title5},
        {"title 00", "001ACME", 5, 1, title5},
        {"line 0", "050ACME", 5, 1, title5},
        {"line 4", "054ACME", 5, 1, title5},
        {"an empty text", "051", 5, 1, title5},
        {"a 50-character text", "051" + std::string(40, 'A') + std::string(10, 'B'), 5, 1,
         std::string(40, 'A')},
        {"a blank title line gets text", "343Third line", 34, 3, "Third line" + blanks(30)},
        {"a line of LF alone", "062SECOND", 6, 2, "SECOND" + blanks(34)},
        // 120 characters are read at a time: the rest is a line of its own.
        {"the rest of a long line", "051" + std::string(117, 'Z') + "062REST", 6, 2, "REST" + blanks(36)},
    };
    for (const TitlerCase& c : cases) {
        ReportSite site;
        site.create_db();
        site.root.write("C/Pos/titler.doc",
                        c.file_line + (std::string(c.name) == "a line of LF alone" ? "\n" : "\r\n"));
        site.routines->flsram();
        EXPECT_EQ(site.routines->titles().line(c.title, c.line), c.expected) << c.name;
    }
}

// The category names of the flash totals come from titles 35 and 40.
TEST(ReportTitlesFromTitler, CategoryNamesFollowTheTitles) {
    ReportSite site;
    site.create_db();
    site.root.write("C/Pos/titler.doc", "351 Taxes     Service   PAID Out  PAID Srvc\r\n");
    site.routines->flsram();
    std::vector<std::string> names;
    for (const CategoryDef& c : site.business_totals->flash().categories()) names.emplace_back(c.title, 10);
    EXPECT_NE(std::find(names.begin(), names.end(), " Taxes    "), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), " Service  "), names.end());
}

}  // namespace
}  // namespace pos::biz::testing

namespace pos::biz::testing {
namespace {

TEST(RevisionText, TwentySevenCharactersWithoutTerminator) {
    char text[30];
    std::memset(text, '#', sizeof text);
    get_revision_text(text);
    EXPECT_EQ(std::string(text, 30), "  Revision 5.00  04-22-01  ###");
}

}  // namespace
}  // namespace pos::biz::testing
