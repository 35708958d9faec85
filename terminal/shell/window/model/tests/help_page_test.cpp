// The help pages: rich text read as its text, and which page stands for a help file.
#include "terminal/shell/window/model/help_page.h"

#include <gtest/gtest.h>

#include "platform/testsupport/temp_site.h"
#include "terminal/shell/window/model/rtf_text.h"

namespace pos::shell {
namespace {

// A page as a word processor writes it: tables of fonts, colours and styles, an ignorable
// destination, a picture, escaped characters, a Unicode character with its stand-in.
constexpr char kPage[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}\r\n"
    "{\\*\\generator Writer 5.1;}\\viewkind4\\uc1\\pard\\f0\\fs20 {\\b Reverse} a sale\\par\r\n"
    "Caf\\'e9 \\{menu\\} \\\\ back\\tab tab\\line next{\\pict\\wmetafile8 0102ABCDEF}\\par\r\n"
    "Price \\u8364?5\\~each\\emdash done\\par\r\n"
    "}";

TEST(RtfText, KeepsTheTextAndItsBreaksAndDropsTheRest) {
    EXPECT_EQ(rtf_to_text(kPage),
              "Reverse a sale\n"
              "Caf\xE9 {menu} \\ back\ttab\nnext\n"
              "Price \x80"
              "5\xA0"
              "each\x97"
              "done\n");
}

TEST(RtfText, ABinaryRunAndAnUnclosedPageEndCleanly) {
    // The binary bytes look like a group's end and an escape; they are skipped whole.
    EXPECT_EQ(rtf_to_text("{\\rtf1 a\\bin4 {}\\}b\\uc2\\u233\\'3f\\'3fd"),
              "ab\xE9"
              "d");
    EXPECT_EQ(rtf_to_text("{\\rtf1 cut off \\'4"), "cut off \x04");
}

class HelpPageTest : public ::testing::Test {
  protected:
    testsupport::TempSiteRoot site;
};

TEST_F(HelpPageTest, APageIsReadByItsKindAndAMissingOneIsNotFound) {
    site.write("C/POSHelp/Taxing.rtf", kPage);
    site.write("C/POSHelp/Notes.txt", "Plain\r\ntext");
    site.write("C/POSHelp/Guide.htm", "<p>Page</p>");
    HelpPage rtf = read_help_page("C:\\POSHelp\\TAXING.RTF");
    EXPECT_TRUE(rtf.found);
    EXPECT_EQ(rtf.kind, HelpPageKind::kText);
    EXPECT_EQ(rtf.text.substr(0, 14), "Reverse a sale");
    HelpPage txt = read_help_page("C:\\POSHelp\\Notes.txt");
    EXPECT_EQ(txt.kind, HelpPageKind::kText);
    EXPECT_EQ(txt.text, "Plain\r\ntext");
    HelpPage htm = read_help_page("C:\\POSHelp\\Guide.htm");
    EXPECT_EQ(htm.kind, HelpPageKind::kHtml);
    EXPECT_EQ(htm.text, "<p>Page</p>");
    EXPECT_FALSE(read_help_page("C:\\POSHelp\\CCManual.rtf").found);
    EXPECT_FALSE(read_help_page("C:\\POSHelp").found);
}

TEST_F(HelpPageTest, AHelpFileIsThePageOfItsNameInTheHelpFolderRichTextFirst) {
    EXPECT_EQ(help_file_page("Tolvan.chm"), "C:\\POSHelp\\Tolvan.rtf");
    site.write("C/POSHelp/Terminal.htm", "<p>Terminal</p>");
    site.write("C/POSHelp/Terminal.txt", "Terminal");
    EXPECT_EQ(help_file_page("Terminal.chm"), "C:\\POSHelp\\Terminal.htm");
    site.write("C/POSHelp/terminal.RTF", "{\\rtf1 Terminal}");
    EXPECT_EQ(help_file_page("Terminal.chm"), "C:\\POSHelp\\Terminal.rtf");
    EXPECT_EQ(read_help_page(help_file_page("Terminal.chm")).text, "Terminal");
}

}  // namespace
}  // namespace pos::shell
