// Prompt files, list files and the fuel sales of the order journal, loaded for the engine.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "terminal/shell/files/prompt_file.h"
#include "terminal/shell/files/table_lines.h"
#include "terminal/shell/files/tests/file_ops_fixture.h"

namespace pos::shell {
namespace {

// Returns the whole 128-byte record, zeros included, so a comparison checks the padding as well as
// the text.
std::string table6(RecordTable& tables, int n) {
    std::array<char, 128> r{};
    access_record_table(tables, kTableRead, n, 6, r.data());
    return std::string(r.data(), r.size());
}

// resize cuts as well as fills: a string longer than n would lose its tail.
std::string padded(const std::string& s, std::size_t n, char fill) {
    std::string t = s;
    t.resize(n, fill);
    return t;
}

class ListFilesTest : public testing::FileOpsTest {
  protected:
    RecordTable tables;
};

TEST_F(ListFilesTest, PromptLinesAreStoredUpToTheirQuoteWhenItIsTenToFortyCharactersIn) {
    // Number, separator, text; the quote at text position 10, 40, 5 and 41, and a line without one.
    site.write("C/pos/TKV_Prompts3.txt",
               "0012 Enter amount\" and more\r\n"
               "0013 " +
                   std::string(40, 'L') +
                   "\"\r\n"
                   "0014 Short\" text here\r\n"
                   "0015 " +
                   std::string(41, 'M') +
                   "\"\r\n"
                   "0016 No quote at all in this line\r\n"
                   "0017 Ten chars!\"\n"
                   "0018\r\n"
                   "0019 After the short line, never read\"\r\n");
    CPromptDefaults prompts;
    const std::string before = std::string(prompts.prompt(14));
    // The result counts lines read, not prompts stored: 0012 to 0017 make 6, although 0014, 0015
    // and 0016 do not qualify. The bare "0018" ends the reading, so 0019 is not counted.
    EXPECT_EQ(LoadPromptFile(prompt_file_path(3), prompts), 6);
    EXPECT_EQ(prompts.prompt(12), padded("Enter amount", 40, ' '));
    EXPECT_EQ(prompts.prompt(13), std::string(40, 'L'));
    EXPECT_EQ(prompts.prompt(14), before);
    // "Ten chars!" is exactly ten characters, the shortest text that is stored, and its line ends
    // in LF alone.
    EXPECT_EQ(prompts.prompt(17), padded("Ten chars!", 40, ' '));
    EXPECT_EQ(LoadPromptFile(prompt_file_path(4), prompts), 0);
    EXPECT_EQ(prompt_file_path(3), "c:/pos/TKV_Prompts3.txt");
}

TEST_F(ListFilesTest, EachLineBecomesATableSixRecordCutAt128AndZeroFilled) {
    site.write("C/report/que.lst", "first line\r\n" + std::string(200, 'W') + "\r\nthird\n");
    EXPECT_EQ(LoadFileLines(tables, "c:\\report\\que.lst"), 3);
    EXPECT_EQ(table6(tables, 1), padded("first line", 128, '\0'));
    // The 72 characters past the cut are dropped; they do not spill into record 3, which holds the
    // next line.
    EXPECT_EQ(table6(tables, 2), std::string(128, 'W'));
    EXPECT_EQ(table6(tables, 3), padded("third", 128, '\0'));
    EXPECT_EQ(LoadFileLines(tables, "c:\\report\\none.lst"), 0);
}

TEST_F(ListFilesTest, AtMostTheLinesAskedForAreLoadedAndTheRecordsAfterThemKept) {
    std::string listing;
    // 800 lines are ten more than the limit, so the limit and not the end of the file stops the
    // load.
    for (int i = 1; i <= 800; ++i) listing += "line " + std::to_string(i) + "\r\n";
    site.write("C/report/que.lst", listing);
    const std::string saved = padded("saved order header", 128, '\0');
    std::array<std::uint8_t, 128> record{};
    std::memcpy(record.data(), saved.data(), 128);
    // Record 796 lies within the reach of an 800-line file, so a load without the limit would
    // overwrite it.
    access_record_table(tables, kTableWrite, 796, 6, record.data());
    EXPECT_EQ(LoadFileLines(tables, "c:\\report\\que.lst", kQueueListLines), 790);
    EXPECT_EQ(table6(tables, 790), padded("line 790", 128, '\0'));
    EXPECT_EQ(table6(tables, 791), std::string(128, '\0'));
    EXPECT_EQ(table6(tables, 796), saved);
}

TEST_F(ListFilesTest, AServerFileIsCopiedOverRptTempAndLoadedFromTheCopy) {
    site.write("shares/SERVER1/C/POS/RPT51", "a\r\nb\r\n");
    site.mkdir("C/POS");
    EXPECT_EQ(LoadServerFileLines(faults, tables, "\\\\SERVER1\\C\\POS\\RPT51"), 2);
    // The copy keeps its CR LF endings; they are dropped only on the way into the table.
    EXPECT_EQ(site.read("C/POS/RptTemp"), "a\r\nb\r\n");
    EXPECT_EQ(table6(tables, 2), padded("b", 128, '\0'));
    // A failed copy gives 0 even after an earlier successful load, so the previous RptTemp is not
    // loaded in its place.
    EXPECT_EQ(LoadServerFileLines(faults, tables, "\\\\SERVER1\\C\\POS\\NONE"), 0);
}

// The journal's records from the last towards the second: those marked 'F' at their 80th
// character, at most 101.
TEST_F(ListFilesTest, FuelSalesAreLoadedLatestFirst) {
    site.mkdir("C/Report");
    std::string journal(128, 'H');
    // Records 2 to 40 follow the head. Those divisible by 3 carry the mark: 3, 6 and so on to 39,
    // which makes 13 sales. The first byte is the last digit of n, so neighbouring records differ
    // and the order can be checked.
    for (int n = 2; n <= 40; ++n) {
        std::string r(128, ' ');
        r[0] = static_cast<char>('0' + n % 10);
        r[79] = n % 3 == 0 ? 'F' : 'i';
        journal += r;
    }
    site.write("shares/SERVER1/C/POS/OrderQ.Seq", journal);
    FileOpsEnv e = env();
    EXPECT_EQ(LoadFuelTransactions(e, tables, "\\\\SERVER1\\C\\POS\\OrderQ.Seq"), 13);
    EXPECT_EQ(table6(tables, 1), journal.substr(38 * 128, 128));  // record 39
    EXPECT_EQ(table6(tables, 13), journal.substr(2 * 128, 128));  // record 3
    EXPECT_EQ(site.read("C/Report/OrderQ.Seq"), journal);
}

TEST_F(ListFilesTest, AJournalShorterThanThirtyOneRecordsLoadsNothingAndSaysSo) {
    site.mkdir("C/Report");
    // 30 records are 3840 bytes, one record short of the minimum of 3968. Every byte is 'F', so
    // each record bears the mark and only the length check can refuse the journal.
    std::string journal(30 * 128, 'F');
    site.write("C/POS/OrderQ.Seq", journal);
    FileOpsEnv e = env();
    EXPECT_EQ(LoadFuelTransactions(e, tables, "C:\\POS\\OrderQ.Seq"), 0);
    ASSERT_NE(window.last("message_box"), nullptr);
    EXPECT_EQ(window.last("message_box")->text, "File Read FAILED or NO Trans in File - Try latter");
    EXPECT_EQ(LoadFuelTransactions(e, tables, "C:\\POS\\None.Seq"), 0);
}

TEST_F(ListFilesTest, AtMostOneHundredAndOneFuelSalesAreLoaded) {
    site.mkdir("C/Report");
    std::string journal(128, 'H');
    // 149 marked records follow the head, more than the limit, so the load stops at 101 with older
    // sales still unread.
    for (int n = 2; n <= 150; ++n) journal += padded(std::string(79, ' ') + "F", 128, ' ');
    site.write("C/POS/OrderQ.Seq", journal);
    FileOpsEnv e = env();
    EXPECT_EQ(LoadFuelTransactions(e, tables, "C:\\POS\\OrderQ.Seq"), 101);
}

}  // namespace
}  // namespace pos::shell
