// The card entry choice: the answer of each way out, the help pages of the terminal's help folder
// shown in the form's help area (one replacing the other), a page that is not there, and the
// engine's request answered by the program's dialogs.
#include "terminal/dialogs/card_help_dlg.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QTextBrowser>
#include <functional>
#include <string>

#include "platform/testsupport/temp_site.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

// The help pages are read from the temporary site, so a test decides which of them exist, and the
// messages are collected in boxes instead of waiting for an operator.
class CardHelpDlgTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    testsupport::TempSiteRoot site;
    testing::AnsweredMessageBoxes boxes;
};

TEST_F(CardHelpDlgTest, EachWayOutGivesItsAnswer) {
    // The answers are 1 for manual entry, 2 for forced entry and 0 for leaving without a choice.
    // The last case shows that looking at a help page does not count as a choice.
    const struct {
        const char* what;
        std::function<void(CCardHelpDlg&)> operate;
        int answer;
    } cases[] = {
        {"MANUAL Card # Entry", [](CCardHelpDlg& d) { testing::click(d.button(1341)); }, 1},
        {"FORCED Card # and Authorization # Entry", [](CCardHelpDlg& d) { testing::click(d.button(1340)); },
         2},
        {"Cancel", [](CCardHelpDlg& d) { testing::click(find_control<QPushButton>(&d, 2)); }, 0},
        {"Escape", [](CCardHelpDlg& d) { testing::key(&d, Qt::Key_Escape); }, 0},
        {"a help page, then Cancel",
         [](CCardHelpDlg& d) {
             testing::click(d.button(1356));
             testing::click(find_control<QPushButton>(&d, 2));
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The driver and the dialog are new for each case, so no registered step or earlier answer
        // carries over.
        DialogDriver driver;
        driver.when<CCardHelpDlg>("CCardHelpDlg", c.operate);
        CCardHelpDlg dialog;
        // The modal result is the same for every way out, even for the two entry choices, so a
        // caller has to ask answer() for what was chosen.
        EXPECT_EQ(run_modal(dialog), kIdCancel);
        EXPECT_EQ(dialog.answer(), c.answer);
    }
}

TEST_F(CardHelpDlgTest, TheFormsCaptions) {
    CCardHelpDlg dialog;
    EXPECT_EQ(dialog.form_id(), 387);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Manual Credit Card entry");
    const struct {
        int id;
        const char* caption;
    } buttons[] = {{1341, "MANUAL Card # Entry"},
                   {1340, "FORCED Card # and Authorization # Entry"},
                   {1355, "MANUAL"},
                   {1354, "FORCED"},
                   {1356, "REVERSAL"},
                   {1357, "Authorization"}};
    for (const auto& b : buttons) {
        // Stops the test on a missing button, because the next line would follow the null pointer.
        ASSERT_NE(dialog.button(b.id), nullptr) << b.id;
        EXPECT_EQ(dialog.button(b.id)->GetCaption(), b.caption);
    }
    EXPECT_EQ(find_control<QPushButton>(&dialog, 2)->text().toStdString(), "Cancel");
    EXPECT_EQ(dialog.help_area()->title().toStdString(), "HELP Information");
    // The browser found by its control id has to be the same object that the accessor returns.
    EXPECT_EQ(find_control<QTextBrowser>(&dialog, 1334), dialog.help_text());
}

TEST_F(CardHelpDlgTest, EachHelpButtonShowsItsPageAndTheNextReplacesIt) {
    site.write("C/POSHelp/CCManual.rtf", "{\\rtf1\\ansi {\\b Manual entry:} key the card number.\\par}");
    site.write("C/POSHelp/CCForced.rtf", "{\\rtf1\\ansi Forced entry needs the voice approval.\\par}");
    site.write("C/POSHelp/CCReversal.rtf", "{\\rtf1\\ansi A reversal takes back an approval.\\par}");
    site.write("C/POSHelp/CCAuthorize.rtf", "{\\rtf1\\ansi Call the card center for a code.\\par}");
    CCardHelpDlg dialog;
    // The form is shown without a modal loop, so the clicks can be made straight from the test. It
    // has to be shown, since a child widget does not count as visible while its window is hidden.
    dialog.show();
    // isHidden() asks about the text area itself and not its window: it stays hidden until a page
    // is asked for.
    EXPECT_TRUE(dialog.help_text()->isHidden());
    const struct {
        int id;
        const char* text;
    } pages[] = {{1355, "Manual entry: key the card number."},
                 {1354, "Forced entry needs the voice approval."},
                 {1356, "A reversal takes back an approval."},
                 {1357, "Call the card center for a code."}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.id);
        testing::click(dialog.button(p.id));
        EXPECT_TRUE(dialog.help_text()->isVisible());
        // The page's text must stand at the very start. A page added after the one before would be
        // found further on, so this also proves the replacement. Text after it, such as a line
        // end, is allowed.
        EXPECT_EQ(dialog.shown_help().find(p.text), 0u) << dialog.shown_help();
        // The markup must have been interpreted and not shown as plain text.
        EXPECT_EQ(dialog.shown_help().find("\\rtf"), std::string::npos);
        if (p.id == 1355) testing::save_screenshot(dialog, "card_help_manual_page");
    }
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(dialog.answer(), 0);  // a help page answers nothing
}

TEST_F(CardHelpDlgTest, AMissingPageIsSaidAndLeavesTheHelpAreaEmpty) {
    site.write("C/POSHelp/CCManual.rtf", "{\\rtf1\\ansi Manual entry.\\par}");
    CCardHelpDlg dialog;
    dialog.show();
    testing::click(dialog.button(1355));
    // A page has to be on show first; otherwise the empty area at the end would prove nothing
    // about clearing it.
    ASSERT_FALSE(dialog.shown_help().empty());
    testing::click(dialog.button(1356));  // no CCReversal.rtf
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Information file not available");
    // The area stays open although it is now empty, so the page shown before cannot be taken for
    // the one asked for.
    EXPECT_TRUE(dialog.help_text()->isVisible());
    EXPECT_EQ(dialog.shown_help(), "");
}

// Request 418 through the key view's dispatcher: the choice the program's dialogs run.
class CardHelpRequestTest : public testing::QtDispatcherTest {
  protected:
    CardHelpRequestTest() { window.set_terminal_dialogs(&dialogs); }
    // Takes the pointer back before the dialogs member is destroyed.
    ~CardHelpRequestTest() override { window.set_terminal_dialogs(nullptr); }

    PelmoraDialogs dialogs{window};
};

// The request's result is the dialog's answer (1, 2 or 0), not the modal result, which is the same
// for all three.
TEST_F(CardHelpRequestTest, TheRequestAnswersTheOperatorsChoice) {
    const struct {
        int id;
        int result;
    } cases[] = {{1341, 1}, {1340, 2}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        DialogDriver driver;
        driver.when<CCardHelpDlg>("CCardHelpDlg", [&](CCardHelpDlg& d) {
            // Run without a parent, over whatever the screen shows.
            EXPECT_EQ(d.parentWidget(), nullptr);
            // Searched as a plain QWidget, the common base, so one call finds both the choice
            // buttons and the Cancel button.
            testing::click(find_control<QWidget>(&d, c.id));
        });
        EXPECT_EQ(run(REQ_CARD_HELP_DIALOG).result, c.result);
        // Shows that the dialog opened exactly once, and so that the check on its parent was
        // really made.
        EXPECT_EQ(driver.seen, (std::vector<std::string>{"CCardHelpDlg"}));
    }
}

}  // namespace
}  // namespace pos::shell
