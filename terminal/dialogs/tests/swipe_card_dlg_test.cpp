// The card swipe form run for the engine's swipe request and kept as the key view's swipe panel:
// the reader's Enter ends the entry, Manual Entry answers -1 (on the panel from then on), Cancel
// 0, the entry takes 300 characters and shows none of them.
#include "terminal/dialogs/swipe_card_dlg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

namespace swipe_test {

constexpr char kTrack[] = "%B4111111111111111^DOE/JOHN^28121010000000000000?";

// As a keyboard-wedge reader types: one key press a character, then Enter.
void type(QLineEdit* edit, const std::string& text) {
    edit->setFocus();
    // The entry inserts the text carried by the key event, not the key code, so Key_A serves for
    // each character, digits and signs included.
    for (char c : text) testing::key(edit, Qt::Key_A, Qt::NoModifier, QString(QChar::fromLatin1(c)));
}

// Takes a plain widget and sends one Return, kept apart from type() so that a test can press Enter
// with nothing typed.
void enter(QWidget* w) {
    testing::key(w, Qt::Key_Return);
}

}  // namespace swipe_test

class SwipeCardTest : public testing::QtDispatcherTest {
  protected:
    // Hands the window the dialogs object once it is built; the destructor takes it back before
    // that member is destroyed.
    SwipeCardTest() { window.set_terminal_dialogs(&dialogs); }
    ~SwipeCardTest() override { window.set_terminal_dialogs(nullptr); }

    PelmoraDialogs dialogs{window};
    DialogDriver driver;
};

TEST_F(SwipeCardTest, TheSwipeRequestAnswersTheTrackOnEnterMinusOneOnManualEntryAndZeroOnCancel) {
    struct Case {
        const char* what;
        std::function<void(CSwipeCardDlg&)> operator_does;
        // The answer is read as an unsigned 16-bit value, so the -1 of Manual Entry appears as
        // 0xFFFF.
        std::uint16_t result;
        std::string text;
    };
    const Case cases[] = {
        {"a swipe and the reader's Enter",
         [](CSwipeCardDlg& d) {
             swipe_test::type(d.edit(), swipe_test::kTrack);
             swipe_test::enter(d.edit());
         },
         1, swipe_test::kTrack},
        {"Enter on the empty entry", [](CSwipeCardDlg& d) { swipe_test::enter(d.edit()); }, 1, ""},
        {"both tracks",
         [](CSwipeCardDlg& d) {
             // The end sign of the first track does not end the entry; the text is taken as one
             // piece until Enter.
             swipe_test::type(d.edit(), "%B4111111111111111^DOE/JANE^2512101?;4111111111111111=2512101?");
             swipe_test::enter(d.edit());
         },
         1, "%B4111111111111111^DOE/JANE^2512101?;4111111111111111=2512101?"},
        {"300 characters",
         [](CSwipeCardDlg& d) {
             std::string text;
             // Thirty times ten characters is exactly the entry's limit of 300, so the text has to
             // come back whole.
             for (int i = 0; i < 30; ++i) text += "0123456789";
             swipe_test::type(d.edit(), text);
             swipe_test::enter(d.edit());
         },
         1,
         [] {
             // Built and called on the spot, because the field needs the finished string and not a
             // function.
             std::string text;
             for (int i = 0; i < 30; ++i) text += "0123456789";
             return text;
         }()},
        {"Manual Entry on the empty entry", [](CSwipeCardDlg& d) { testing::click(d.button(1293)); }, 0xFFFF,
         ""},
        {"Manual Entry with text in the entry",
         [](CSwipeCardDlg& d) {
             // A part of a swipe is in the entry when the button is pressed; the answer carries no
             // text all the same.
             swipe_test::type(d.edit(), "%B41111");
             testing::click(d.button(1293));
         },
         0xFFFF, ""},
        {"Cancel after a swipe",
         [](CSwipeCardDlg& d) {
             // A complete track has been typed, yet Cancel answers 0 with an empty text, as Escape
             // does on an empty entry.
             swipe_test::type(d.edit(), swipe_test::kTrack);
             testing::click(d.button(2));
         },
         0, ""},
        {"Escape", [](CSwipeCardDlg& d) { testing::key(&d, Qt::Key_Escape); }, 0, ""},
    };
    for (const auto& c : cases) {
        bool opened_empty = false;
        driver.when<CSwipeCardDlg>("CSwipeCardDlg", [&](CSwipeCardDlg& d) {
            // Looked at before the operator acts. The entry has to hold the focus at opening,
            // since a reader that types like a keyboard sends its characters to whichever widget
            // has it. The flag starts false, so a form that did not open fails too.
            opened_empty = d.edit()->text().isEmpty() && d.focusWidget() == d.edit();
            c.operator_does(d);
        });
        // Whatever the engine left in its buffer is not taken for an answer.
        const PostedRequest r = run(REQ_SWIPE_CARD_DIALOG, 0, 0, "OLD TEXT");
        EXPECT_TRUE(opened_empty) << c.what;
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(text_of(r), c.text) << c.what;
    }
}

TEST_F(SwipeCardTest, TheFormHasItsPromptAndButtonsAndItsEntryTakes300MaskedCharacters) {
    std::string prompt;
    std::string manual;
    std::string cancel;
    std::string shown;
    bool masked = false;
    driver.when<CSwipeCardDlg>("CSwipeCardDlg", [&](CSwipeCardDlg& d) {
        // Joins the texts of the labels found in the form, so a second label with a text would
        // spoil the comparison with the prompt.
        for (auto* l : d.findChildren<QLabel*>()) prompt += l->text().toStdString();
        manual = d.button(1293)->text().toStdString();
        cancel = d.button(2)->text().toStdString();
        // Sends 301 characters: 299 sevens, then '8' as the 300th and '9' as the 301st. The answer
        // has to end in '8', which shows that the surplus character is refused and does not push
        // out an earlier one.
        swipe_test::type(d.edit(), std::string(299, '7') + "89");
        // displayText() is what the entry paints, unlike text(), which holds the real characters;
        // no 7 may be found in it.
        shown = d.edit()->displayText().toStdString();
        masked = d.edit()->echoMode() == QLineEdit::Password;
        testing::save_screenshot(d, "swipe_card");
        swipe_test::enter(d.edit());
    });
    const PostedRequest r = run(REQ_SWIPE_CARD_DIALOG);
    EXPECT_EQ(prompt, "SWIPE mag strip  CARD");
    EXPECT_EQ(manual, "Manual Entry");
    EXPECT_EQ(cancel, "Cancel");
    EXPECT_TRUE(masked);
    EXPECT_EQ(shown.find('7'), std::string::npos);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(text_of(r), std::string(299, '7') + "8");
}

TEST_F(SwipeCardTest, ThePanelIsMadeHiddenOverTheKeyViewAndPlacedByItsRightAndBottomEdges) {
    // Hide and show come before the panel is made, and neither may create one.
    run(REQ_SWIPE_PANEL_HIDE);  // none yet: nothing happens
    run(REQ_SWIPE_PANEL_SHOW);
    EXPECT_EQ(dialogs.swipe_card_panel(), nullptr);
    run(REQ_SWIPE_PANEL_CREATE);
    CSwipeCardDlg* panel = dialogs.swipe_card_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    run(REQ_SWIPE_PANEL_CREATE);  // once per key view
    // The same pointer after a second create request means that the first panel was kept.
    EXPECT_EQ(dialogs.swipe_card_panel(), panel);
    run(REQ_SWIPE_PANEL_SHOW);
    EXPECT_TRUE(panel->isVisible());
    QWidget& view = window.frame().key_view();
    // The x of width() is one past the view's last pixel, and QRect's right() and bottom() are the
    // last pixels inside, hence the + 1 below. With the view's top right at (1024, 0), the panel's
    // frame has right() 973 and bottom() 154.
    const QPoint view_top_right = view.mapToGlobal(QPoint(view.width(), 0));
    const QRect place = panel->frameGeometry();
    EXPECT_EQ(place.right() + 1, view_top_right.x() - 50);
    EXPECT_EQ(place.bottom() + 1, view_top_right.y() + 155);
    run(REQ_SWIPE_PANEL_HIDE);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(SwipeCardTest, TheReadRequestActivatesThePanelAndAnswersTheLastEntryThenMinusOneAfterManualEntry) {
    // No panel: the key view reads it as cancelled.
    EXPECT_EQ(run(REQ_SWIPE_PANEL_READ).result, 0xFFFF);
    run(REQ_SWIPE_PANEL_CREATE);
    CSwipeCardDlg* panel = dialogs.swipe_card_panel();
    ASSERT_NE(panel, nullptr);

    // The read does not wait for a swipe: it shows the panel and answers at once with what the
    // entry holds, here nothing, so result 1 comes with an empty text.
    PostedRequest r = run(REQ_SWIPE_PANEL_READ, 0, 0, "OLD TEXT");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(text_of(r), "");

    swipe_test::type(panel->edit(), swipe_test::kTrack);
    // Enter only hides the panel; the text stays in the entry for the read that follows.
    swipe_test::enter(panel->edit());
    EXPECT_FALSE(panel->isVisible());
    r = run(REQ_SWIPE_PANEL_READ);
    EXPECT_TRUE(panel->isVisible());
    // The entry still holds the swipe, selected, so that the next swipe replaces it.
    EXPECT_EQ(panel->edit()->selectedText().size(), static_cast<int>(sizeof swipe_test::kTrack - 1));
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(text_of(r), swipe_test::kTrack);

    // Read again with nothing typed: the last entry still.
    r = run(REQ_SWIPE_PANEL_READ);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(text_of(r), swipe_test::kTrack);
    // A new swipe replaces the selected text.
    swipe_test::type(panel->edit(), "999");
    swipe_test::enter(panel->edit());
    r = run(REQ_SWIPE_PANEL_READ);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(text_of(r), "999");

    // Unlike Enter, this button changes the answers of the reads that follow as well as hiding the
    // panel.
    testing::click(panel->button(1293));
    EXPECT_FALSE(panel->isVisible());
    for (const char* swipe : {"", "%B5500000000000004^ROE/ANN^2901?"}) {
        // The second pass reads after an Enter has been pressed in the panel, and the answer is
        // still -1 with no text.
        r = run(REQ_SWIPE_PANEL_READ);
        EXPECT_EQ(r.result, 0xFFFF) << swipe;
        EXPECT_EQ(text_of(r), "") << swipe;
        swipe_test::type(panel->edit(), swipe);
        swipe_test::enter(panel->edit());
    }
}

}  // namespace
}  // namespace pos::shell
