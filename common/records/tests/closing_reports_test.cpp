#include "common/records/closing_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testsupport/temp_site.h"

namespace pos::shared {
namespace {

class ClosingReportsTest : public ::testing::Test {
  protected:
    void SetUp() override { site.mkdir("C/Pos"); }
    std::filesystem::path at(const std::string& name) const { return site.path() / "C" / "Pos" / name; }
    testsupport::TempSiteRoot site;
    platform::FileSystem& fs = platform::default_fs();
};

// The closing keeps its statement; the terminal's delete of the report file after it has shown
// a later report of the same name puts the closing's statement back, every time.
TEST_F(ClosingReportsTest, ADeletedReportFileOfTheClosingComesBackFromItsKeptCopy) {
    const std::string closing = " 05 Performance STATEMENT by   FACILITY \r\n    Other        1     8.95\r\n";
    site.write("C/Pos/RP050315", closing);
    ASSERT_TRUE(keep_closing_report(fs, at("RP050315")));
    EXPECT_EQ(site.read("C/Pos/RP050315.CLS"), closing);
    for (int shown = 0; shown < 2; ++shown) {
        site.write("C/Pos/RP050315", "the statement a terminal asked for later\r\n");
        ASSERT_TRUE(fs.remove(at("RP050315")));
        EXPECT_TRUE(put_back_closing_report(fs, at("RP050315")));
        EXPECT_EQ(site.read("C/Pos/RP050315"), closing);
    }
    // The next closing drops the copy: a delete is then a delete.
    drop_kept_closing_report(fs, at("RP050315"));
    ASSERT_TRUE(fs.remove(at("RP050315")));
    EXPECT_FALSE(put_back_closing_report(fs, at("RP050315")));
    EXPECT_FALSE(std::filesystem::exists(at("RP050315")));
}

// Only report files ("RP", the number, the month and day) are put back; a report that was never
// kept, and any other file with a ".CLS" beside it, stay deleted.
TEST_F(ClosingReportsTest, OnlyAKeptReportFileIsPutBack) {
    struct Case {
        const char* name;
        bool kept;
    } cases[] = {{"RP090315", false}, {"MENU.DAT", true}, {"RP05031", true}, {"RPAB0315", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.write(std::string("C/Pos/") + c.name, "a file");
        if (c.kept) {
            ASSERT_TRUE(keep_closing_report(fs, at(c.name)));
        }
        ASSERT_TRUE(fs.remove(at(c.name)));
        EXPECT_FALSE(put_back_closing_report(fs, at(c.name)));
        EXPECT_FALSE(std::filesystem::exists(at(c.name)));
    }
}

}  // namespace
}  // namespace pos::shared
