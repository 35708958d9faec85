// The help viewer with a page and without one, the help windows of requests 40 to 49, and the
// manager menu's tree and help buttons.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>

#include "platform/testsupport/temp_site.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/function_control_dlg.h"
#include "terminal/shell/window/help_file_dlg.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

// Exercises the conversion to text: the font and colour tables and the raw line ends must vanish,
// each \par becomes a line feed and each \tab a tab. The final \par is why the expected text ends
// with a line feed.
constexpr char kTaxingPage[] =
    "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0\\blue255;}\r\n"
    "\\pard\\f0\\fs24{\\b Sales Tax Methods}\\par\r\n"
    "Each item carries up to four tax flags.\\par\r\n"
    "\\tab Tax Tables\\tab set the rates.\\par\r\n"
    "Terminal Crossover and Product Crossover change a flag for one terminal or one product.\\par}";

// Holds the temporary site in a base class of its own. Bases are built in the order they are
// listed, so the site exists before the dispatcher fixture is set up and is removed only after
// that fixture is gone.
struct SiteFirst {
    testsupport::TempSiteRoot site;
};

class HelpViewerTest : protected SiteFirst, public testing::QtDispatcherTest {
  protected:
    DialogDriver driver;
};

TEST_F(HelpViewerTest, APageIsShownAsItsTextAndAMissingOneSaysSoOverAnEmptyViewer) {
    site.write("C/POSHelp/Taxing.rtf", kTaxingPage);
    std::vector<std::string> shown;
    // Runs for each viewer that opens. The click at the end closes it, and ShowHelpFile returns
    // only then, so both pages can be opened one after the other.
    driver.when<CHelpFileDlg>("CHelpFileDlg", [&](CHelpFileDlg& d) {
        shown.push_back(d.shown_text());
        EXPECT_TRUE(d.viewer()->isReadOnly());
        testing::save_screenshot(d, shown.back().empty() ? "help_viewer_missing" : "help_viewer_page");
        testing::click(d.findChild<QPushButton*>());
    });
    ShowHelpFile("C:\\POSHelp\\Taxing.rtf");
    ShowHelpFile("C:\\POSHelp\\CCManual.rtf");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
              "Sales Tax Methods\nEach item carries up to four tax flags.\n\tTax Tables\tset the rates.\n"
              "Terminal Crossover and Product Crossover change a flag for one terminal or one product.\n");
    // A missing page still opens the viewer, which is why two texts were collected and the second
    // is empty.
    EXPECT_EQ(shown[1], "");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Information file not available"});
}

// These windows stay open after their request has returned, unlike the viewer above. The main help
// is titled Tolvan.chm, yet its text comes from Tolvan.rtf, and the manager's page comes from an
// .htm file.
TEST_F(HelpViewerTest, TheEnginesHelpFilesOpenTheirPagesAndCloseAllClosesThem) {
    site.write("C/POSHelp/Tolvan.rtf", "{\\rtf1 Tolvan help\\par Main page}");
    site.write("C/POSHelp/Manager.htm", "<h1>Manager</h1><p>Closing the day</p>");
    EXPECT_EQ(run(REQ_HELP_MAIN_SHOW).result, 0);
    EXPECT_EQ(run(REQ_HELP_MANAGER_SHOW).result, 0);
    auto open = window.help_windows().open();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0]->windowTitle(), QStringLiteral("Tolvan.chm"));
    EXPECT_EQ(open[0]->shown_text(), "Tolvan help\nMain page");
    EXPECT_EQ(open[1]->shown_text(), "Manager\nClosing the day");
    testing::save_screenshot(*open[1], "help_window_manager");
    // The terminal's help file is not on this site.
    run(REQ_HELP_TERMINAL_SHOW);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Information file not available"});
    // The missing page gave a message and no third window.
    EXPECT_EQ(window.help_windows().open().size(), 2u);
    // One close request closes all the help windows: the main and manager pages go although the
    // request names another page. The main page is then opened again so that the close-all request
    // has something to close.
    run(REQ_HELP_RECIPE_CLOSE);
    EXPECT_TRUE(window.help_windows().open().empty());
    run(REQ_HELP_MAIN_SHOW);
    run(REQ_HELP_CLOSE_ALL);
    EXPECT_TRUE(window.help_windows().open().empty());
}

TEST_F(HelpViewerTest, TheMenusTreeOpensAnItemsPageAndAGroupDoesNothing) {
    site.write("C/POSHelp/Taxing.rtf", kTaxingPage);
    std::vector<std::string> pages;
    driver.when<CHelpFileDlg>("CHelpFileDlg", [&](CHelpFileDlg& d) { pages.push_back(d.file_name()); });
    CFunctionControlDlg menu(&window.frame());
    QTreeWidgetItem* taxation = menu.item("Taxation");
    ASSERT_NE(taxation, nullptr);
    EXPECT_TRUE(taxation->font(0).bold());
    EXPECT_EQ(taxation->childCount(), 4);
    // A group has no page of its own, so no viewer may open for it.
    menu.OnDblClickTree(taxation);
    EXPECT_TRUE(pages.empty());
    QTreeWidgetItem* crossover = menu.item("Product Crossover");
    ASSERT_NE(crossover, nullptr);
    EXPECT_FALSE(crossover->font(0).bold());
    EXPECT_EQ(crossover->parent(), taxation);
    // As the operator double-clicks it.
    emit menu.tree()->itemDoubleClicked(crossover, 0);
    // CCManual.rtf is not on this site, so the viewer opens empty and the message appears. Its
    // name is still recorded, because the handler runs for each viewer opened.
    testing::click(menu.button(1414));
    EXPECT_EQ(pages, (std::vector<std::string>{"C:\\POSHelp\\Taxing.rtf", "C:\\POSHelp\\CCManual.rtf"}));
    // Reading help must not count as choosing a function.
    EXPECT_EQ(menu.chosen_function(), 0);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Information file not available"});
}

}  // namespace
}  // namespace pos::shell
