// The transfer selection run for the engine's request: its choices as the keys queued for the
// engine, Cancel, the rule buttons' pages in the dialog's text box and its place under the
// keypad's prompt.
#include "terminal/dialogs/transfer_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTextBrowser>

#include "platform/testsupport/temp_site.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/keypad_dlg.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

// A base class listed ahead of QtDispatcherTest: C++ builds bases in order and destroys them in
// reverse, so the temporary site exists before the window fixture starts and outlasts its
// teardown. As a plain member of the test class it would come too late.
struct SiteFirst {
    testsupport::TempSiteRoot site;
};

class TransferDlgTest : protected SiteFirst, public testing::QtDispatcherTest {
  protected:
    TransferDlgTest() { window.set_terminal_dialogs(&dialogs); }
    // The destructor body runs before the members go, so the window, which belongs to the base and
    // outlives them, lets go of dialogs while it still exists.
    ~TransferDlgTest() override { window.set_terminal_dialogs(nullptr); }

    PelmoraDialogs dialogs{window};
    DialogDriver driver;
};

TEST_F(TransferDlgTest, AChoiceClosesTheDialogAndQueuesItsKeysCancelQueuesNothing) {
    struct Case {
        const char* what;
        std::function<void(CTransferDlg&)> operator_does;
        std::vector<std::uint8_t> queued;
    };
    // Cancel is reached as the first QPushButton child found, without an id, so another push
    // button in the dialog could change which one this case clicks.
    const Case cases[] = {
        {"NEW Transfer", [](CTransferDlg& d) { testing::click(d.button(1316)); }, {0x02, '9', '4'}},
        {"CHANGE Transfer", [](CTransferDlg& d) { testing::click(d.button(1317)); }, {0x02, '9', '5'}},
        {"Cancel", [](CTransferDlg& d) { testing::click(d.findChild<QPushButton*>()); }, {}},
        {"Escape", [](CTransferDlg& d) { testing::key(&d, Qt::Key_Escape); }, {}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so the keys of the case before are dropped; otherwise the
        // Cancel case would still find CHANGE's three bytes.
        doc.input().clear();
        std::string captions;
        // The handler holds references to locals of this pass; that works because run() comes back
        // after the dialog has been answered, within the same pass.
        driver.when<CTransferDlg>("CTransferDlg", [&](CTransferDlg& d) {
            for (int id : {1316, 1317}) captions += d.button(id)->GetCaption() + ";";
            c.operator_does(d);
        });
        run(REQ_TRANSFER_DIALOG);
        EXPECT_EQ(captions, "NEW Transfer;CHANGE Transfer;") << c.what;
        EXPECT_EQ(queued(), c.queued) << c.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
        EXPECT_TRUE(boxes.texts.empty()) << c.what;
    }
    // One entry per case shows that each request opened the dialog once.
    EXPECT_EQ(driver.seen, std::vector<std::string>(4, "CTransferDlg"));
}

// Two of the four pages are written, those of buttons 1326 and 1338, so the clicks alternate
// between missing and present: the message count goes 1, 1, 2, 2.
TEST_F(TransferDlgTest, ARuleButtonShowsItsPageInTheTextBoxAndAMissingPageSaysSoOverAnEmptyText) {
    site.write("C/POSHelp/TransferChange.rtf", "{\\rtf1 A changed transfer keeps its order number.\\par}");
    site.write("C/POSHelp/TransferAccount.rtf", "{\\rtf1 The sending server answers for it.\\par}");
    struct Shown {
        std::string file;
        bool visible;
        std::string text;
        std::size_t boxes;
    };
    std::vector<Shown> shown;
    bool hidden_at_first = false;
    // The state is copied after each click, while the dialog is open, and checked once run() has
    // returned.
    driver.when<CTransferDlg>("CTransferDlg", [&](CTransferDlg& d) {
        hidden_at_first = !d.text_box()->isVisible();
        for (int id : {1325, 1326, 1337, 1338}) {
            testing::click(d.button(id));
            shown.push_back({d.help_file(), d.text_box()->isVisible(), d.shown_text(), boxes.texts.size()});
        }
        testing::save_screenshot(d, "transfer_dialog_rules");
        // A rule button leaves the dialog open, so a choice has to end it. The exact match on the
        // queue at the end also shows that the four rule buttons queued no keys.
        testing::click(d.button(1317));
    });
    run(REQ_TRANSFER_DIALOG);
    EXPECT_TRUE(hidden_at_first);
    ASSERT_EQ(shown.size(), 4u);
    // The missing pages say so once each; a second page replaces the first's text.
    EXPECT_EQ(shown[0].file, "C:\\POSHelp\\TransferNew.rtf");
    EXPECT_TRUE(shown[0].visible);
    EXPECT_EQ(shown[0].text, "");
    EXPECT_EQ(shown[0].boxes, 1u);
    EXPECT_EQ(shown[1].file, "C:\\POSHelp\\TransferChange.rtf");
    EXPECT_EQ(shown[1].text, "A changed transfer keeps its order number.\n");
    EXPECT_EQ(shown[1].boxes, 1u);
    EXPECT_EQ(shown[2].file, "C:\\POSHelp\\TransferOrder.rtf");
    EXPECT_EQ(shown[2].text, "");
    EXPECT_EQ(shown[2].boxes, 2u);
    EXPECT_EQ(shown[3].file, "C:\\POSHelp\\TransferAccount.rtf");
    EXPECT_EQ(shown[3].text, "The sending server answers for it.\n");
    EXPECT_EQ(boxes.texts, std::vector<std::string>(2, "Information file not available"));
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{0x02, '9', '5'}));
}

TEST_F(TransferDlgTest, TheDialogOpensFourPixelsUnderTheKeypadsPromptAndTheKeypadAsksAfterIt) {
    ASSERT_EQ(run(REQ_KEYPAD_CREATE).result, 1);
    run(REQ_KEYPAD_HIDE);
    const CKeypadDlg* keypad = window.panels().keypad();
    ASSERT_NE(keypad, nullptr);
    // The keypad must be hidden here, or its being visible at the end would prove nothing about
    // the transfer request.
    ASSERT_FALSE(keypad->isVisible());
    const QWidget* prompt = keypad->prompt_box();
    // Measured in screen coordinates, to compare with the dialog's own frame; top starts at -1 so
    // that a handler that never ran cannot pass for a position.
    const int prompt_bottom = prompt->mapToGlobal(QPoint(0, 0)).y() + prompt->height();
    int top = -1;
    driver.when<CTransferDlg>("CTransferDlg", [&](CTransferDlg& d) {
        top = d.frameGeometry().top();
        testing::click(d.button(1316));
    });
    run(REQ_TRANSFER_DIALOG);
    EXPECT_EQ(top, prompt_bottom + 4);
    EXPECT_TRUE(keypad->isVisible());
}

}  // namespace
}  // namespace pos::shell
