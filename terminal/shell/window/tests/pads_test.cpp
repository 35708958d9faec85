// The numeric keypad and the on-screen keyboard as the engine opens them (requests 70 to 74 and
// 80 to 82) and as the operator touches them, and the entry keypad of the dialogs on a dialog of
// the test's own.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

#include "terminal/shell/widgets/touch_keys.h"
#include "terminal/shell/window/keypad2_dlg.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::click;
using testing::key;
using testing::QtDispatcherTest;
using testing::save_screenshot;
using Bytes = std::vector<std::uint8_t>;

class KeypadTest : public QtDispatcherTest {
  protected:
    explicit KeypadTest(ScreenSize screen = kScreen) : QtDispatcherTest(screen) {}
    CKeypadDlg* pad() { return window.panels().keypad(); }
    void press(int id) {
        if (id == pad_id::kBack) {
            click(pad()->back_key());
        } else {
            click(pad()->key(id));
        }
    }
};

// The pad takes the key screen's free area (x 300 to 800, y 399 to 502 at 800 x 600), clear of the
// order line list, in two rows of keys 50 pixels high, as high as the key screen's own keys.
TEST_F(KeypadTest, CreatedOverTheKeyScreensFreeAreaAndItsModeFromTheEngine) {
    run(REQ_KEYPAD_SHOW);
    EXPECT_EQ(pad(), nullptr);
    EXPECT_EQ(run(REQ_KEYPAD_CREATE).result, 1);
    ASSERT_NE(pad(), nullptr);
    EXPECT_TRUE(pad()->isVisible());
    EXPECT_EQ(pad()->geometry(), QRect(300, 399, 500, 103));
    for (int id : {1036, 1042, pad_id::kZero, pad_id::kDoubleZero, pad_id::kEnter}) {
        EXPECT_GE(pad()->key(id)->height(), 50) << id;
        EXPECT_GE(pad()->key(id)->width(), 50) << id;
        EXPECT_TRUE(pad()->rect().contains(pad()->key(id)->geometry())) << id;
    }
    EXPECT_GE(pad()->back_key()->height(), 50);
    run(REQ_KEYPAD_SET_MODE, 4, 0, "ENTER Quantity");
    EXPECT_EQ(pad()->prompt(), "ENTER Quantity");
    EXPECT_EQ(pad()->keys().max_length(), 4);
    EXPECT_EQ(window.frame().focusWidget(), pad());
    // With a prompt number the stored prompt replaces the buffer's text.
    key_view.prompts.SetPrompt(12, "PROMPT TWELVE");
    run(REQ_KEYPAD_SET_MODE, 6, 12, "IGNORED");
    EXPECT_EQ(pad()->prompt(), "PROMPT TWELVE" + std::string(27, ' '));
    run(REQ_KEYPAD_HIDE);
    EXPECT_FALSE(pad()->isVisible());
    EXPECT_EQ(pad()->prompt(), "");
    EXPECT_EQ(pad()->keys().max_length(), 0);
    run(REQ_KEYPAD_SHOW);
    EXPECT_TRUE(pad()->isVisible());
    EXPECT_EQ(window.frame().focusWidget(), pad());
}

// A prompt of four short lines is read whole in its box beside the keys, on the small screen and
// on the demo's 1024 x 768: its wrapped lines fit the box (the first line was cut off at its top).
class KeypadPromptTest : public KeypadTest, public ::testing::WithParamInterface<ScreenSize> {
  protected:
    KeypadPromptTest() : KeypadTest(GetParam()) {}
};

TEST_P(KeypadPromptTest, ALongPromptFitsItsBox) {
    run(REQ_KEYPAD_CREATE);
    ASSERT_NE(pad(), nullptr);
    for (const char* text : {"Select Preset touch point or Enter Item", "ENTER Amount of this Transaction"}) {
        run(REQ_KEYPAD_SET_MODE, 6, 0, text);
        const QWidget* box = pad()->prompt_box();
        // The button draws its text 6 pixels in from either side.
        const QRect drawn = box->rect().adjusted(6, 0, -6, 0);
        const QRect needed =
            QFontMetrics(box->font()).boundingRect(drawn, Qt::AlignLeft | Qt::TextWordWrap, text);
        EXPECT_LE(needed.height(), box->height()) << text;
        EXPECT_LE(needed.width(), drawn.width()) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, KeypadPromptTest,
                         ::testing::Values(ScreenSize{800, 600}, ScreenSize{1024, 768}));

// Each key goes into the engine's queue and into the pad's display; the display empties at the
// maximum length, on Enter, and shrinks with BACK, which does nothing on an empty entry.
TEST_F(KeypadTest, TouchesAreSentAndEchoed) {
    run(REQ_KEYPAD_CREATE);
    run(REQ_KEYPAD_SET_MODE, 4, 0, "ENTER Quantity");
    struct Step {
        int id;
        Bytes sent;
        const char* shown;
    } steps[] = {
        {1042, {'1'}, "1"},
        {pad_id::kDoubleZero, {'0', '0'}, "100"},
        {pad_id::kBack, {21}, "10"},
        {1038, {'9'}, "109"},
        {7, {'6'}, ""},  // the fourth character: the display empties
        {pad_id::kBack, {}, ""},
        {1036, {'7'}, "7"},
        {pad_id::kEnter, {13}, ""},
    };
    for (const auto& s : steps) {
        doc.input().clear();
        press(s.id);
        EXPECT_EQ(queued(), s.sent) << s.id;
        EXPECT_EQ(pad()->display().toStdString(), s.shown) << s.id;
    }
    // The display shows the entry as it is, however long: BACK past the eighth character and
    // entries past the twentieth leave nothing of an earlier display behind.
    run(REQ_KEYPAD_SET_MODE, 30, 0, "ENTER Account");
    for (int i = 0; i < 9; ++i) press(1042 + i % 3);
    EXPECT_EQ(pad()->display().toStdString(), "123123123");
    press(pad_id::kBack);
    EXPECT_EQ(pad()->display().toStdString(), "12312312");
    for (int i = 0; i < 14; ++i) press(1036);
    EXPECT_EQ(pad()->display().toStdString(), "12312312" + std::string(14, '7'));
    run(REQ_KEYPAD_SET_MODE, 8, 0, "ENTER Amount");
    EXPECT_EQ(pad()->display().toStdString(), "");
    press(1044);
    press(1039);
    save_screenshot(*pad(), "numeric_keypad");
    save_screenshot(window.frame(), "numeric_keypad_frame");
}

// A semicolon, four digits, an equals sign, four digits and a question mark typed on a physical
// keyboard while the pad has the focus.
TEST_F(KeypadTest, KeyboardKeysThroughItsAcceleratorTable) {
    run(REQ_KEYPAD_CREATE);
    run(REQ_KEYPAD_SET_MODE, 20, 0, "SWIPE OR KEY");
    key(pad(), Qt::Key_Semicolon, Qt::NoModifier, QStringLiteral(";"));
    for (char d : std::string("1234")) key(pad(), Qt::Key_0 + (d - '0'), Qt::NoModifier, QString(QChar(d)));
    key(pad(), Qt::Key_Equal, Qt::NoModifier, QStringLiteral("="));
    for (char d : std::string("5678"))
        key(pad(), Qt::Key_0 + (d - '0'), Qt::KeypadModifier, QString(QChar(d)));
    key(pad(), Qt::Key_Question, Qt::ShiftModifier, QStringLiteral("?"));
    EXPECT_EQ(queued(), (Bytes{59, '1', '2', '3', '4', 61, '5', '6', '7', '8', 63}));
    EXPECT_EQ(pad()->display().toStdString(), ";1234=5678?");
    // Backspace names no key of this pad; Escape does nothing; Return is Enter.
    doc.input().clear();
    key(pad(), Qt::Key_Backspace);
    key(pad(), Qt::Key_Escape);
    key(pad(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(pad()->isVisible());
    key(pad(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(queued(), Bytes{13});
}

// Keys that the pad has no key for, typed while it has the focus, reach the engine as they do
// from the key screen: a tender amount typed with its point and a letter at the tender screen's
// keypad goes whole to the engine, which takes or refuses it there.
TEST_F(KeypadTest, KeysThePadHasNoKeyForGoWhereTheKeyScreensGo) {
    run(REQ_KEYPAD_CREATE);
    const auto type = [](QWidget* w) {
        key(w, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
        key(w, Qt::Key_T, Qt::ShiftModifier, QStringLiteral("T"));
        key(w, Qt::Key_Asterisk, Qt::ShiftModifier, QStringLiteral("*"));
    };
    type(&window.frame().key_view());
    const Bytes from_key_screen = queued();
    ASSERT_FALSE(from_key_screen.empty());
    doc.input().clear();
    run(REQ_KEYPAD_SET_MODE, 1, 0, "AMOUNT");
    ASSERT_EQ(window.frame().focusWidget(), pad());
    type(pad());
    EXPECT_EQ(queued(), from_key_screen);
    // The digits stay the pad's own.
    doc.input().clear();
    key(pad(), Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    EXPECT_EQ(queued(), Bytes{'5'});
}

class KeyboardTest : public QtDispatcherTest {
  protected:
    CKeyboardDlg* keyboard() { return window.panels().keyboard(); }
};

// Form 225 has no shift key: a letter sends its capital whatever is held; the physical keyboard
// (Shift or not) types through it only what it types at the key screen, Return as Enter.
TEST_F(KeyboardTest, LettersAlwaysSendCapitalsAndTheKeyboardsOwnKeysWhatTheyTypeAtTheKeyScreen) {
    EXPECT_EQ(run(REQ_KEYBOARD_CREATE).result, 0);
    ASSERT_NE(keyboard(), nullptr);
    EXPECT_TRUE(keyboard()->isVisible());
    // Over the key screen, which it covers whole, and not over the order line list.
    EXPECT_EQ(keyboard()->geometry(), QRect(0, 399, 800, 201));
    const struct {
        int id;
        std::uint8_t code;
    } keys[] = {{1060, 'Q'}, {1038, 'A'}, {1077, 'M'}, {1047, 21},  {1078, ','},
                {1079, '.'}, {1070, ' '}, {1080, 13},  {1049, '1'}, {1058, '0'},
                // CLEAR: the key screen's CLEAR, which the keyboard covers, queues 20 too.
                {pad_id::kKeyboardClear, 20}};
    for (const auto& k : keys) {
        doc.input().clear();
        ASSERT_NE(keyboard()->key(k.id), nullptr) << k.id;
        click(keyboard()->key(k.id));
        EXPECT_EQ(queued(), Bytes{k.code}) << k.id;
    }
    // A quick second touch is a second key.
    doc.input().clear();
    QAbstractButton* e = keyboard()->key(1062);
    const QPoint c = e->rect().center();
    testing::mouse(e, QEvent::MouseButtonPress, c);
    testing::mouse(e, QEvent::MouseButtonRelease, c);
    testing::mouse(e, QEvent::MouseButtonDblClick, c);
    testing::mouse(e, QEvent::MouseButtonRelease, c);
    EXPECT_EQ(queued(), (Bytes{'E', 'E'}));
    doc.input().clear();
    run(REQ_KEYBOARD_SHOW);
    EXPECT_EQ(window.frame().focusWidget(), keyboard());
    key(keyboard(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    key(keyboard(), Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    key(keyboard(), Qt::Key_Escape);
    EXPECT_TRUE(queued().empty());
    key(keyboard(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(queued(), Bytes{13});
    EXPECT_TRUE(keyboard()->isVisible());
    save_screenshot(*keyboard(), "on_screen_keyboard");
    run(REQ_KEYBOARD_HIDE);
    EXPECT_FALSE(keyboard()->isVisible());
}

// A keyboard, a scanner or a card reader that types at a prompt, whichever of the engine's panels
// holds the focus (the one just shown, or the one last touched): its digits, its letters and its
// Return (main or numeric) reach the engine as they do with no panel shown; Escape nothing.
TEST_F(KeyboardTest, TypedKeysReachTheEngineWhicheverPanelHasTheFocus) {
    const struct {
        const char* panel;
        std::function<void()> show;
    } cases[] = {
        {"no panel", [] {}},
        {"numeric keypad", [&] { run(REQ_KEYPAD_CREATE);
                               run(REQ_KEYPAD_SET_MODE, 20, 0, "Enter ID#"); }},
        {"on-screen keyboard", [&] { run(REQ_KEYBOARD_CREATE);
                               run(REQ_KEYBOARD_SHOW); }},
        {"preset grid", [&] { run(REQ_PRESET_PANEL_CREATE); }},
        {"edits panel", [&] { run(REQ_EDITS_PANEL_CREATE);
                               run(REQ_EDITS_PANEL_SHOW); }},
        {"sale panel", [&] { run(REQ_SALE_PANEL_CREATE);
                               run(REQ_SALE_PANEL_SHOW); }},
        {"action panel", [&] { run(REQ_ACTIVE_PANEL_CREATE);
                               run(REQ_ACTIVE_PANEL_SHOW); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        c.show();
        QWidget* focused = window.frame().focusWidget();
        if (focused == nullptr) {
            window.frame().key_view().setFocus(Qt::OtherFocusReason);
            focused = window.frame().focusWidget();
        }
        ASSERT_NE(focused, nullptr);
        doc.input().clear();
        key(focused, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        key(focused, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        key(focused, Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7"));
        key(focused, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
        key(focused, Qt::Key_Escape);
        key(focused, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        key(focused, Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
        EXPECT_EQ(queued(), (Bytes{'7', '7', '7', 'T', 13, 13}));
    }
}

class EntryKeypadTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    EntryKeypadTest() {
        dialog.resize(300, 120);
        first = new QLineEdit(&dialog);
        first->setGeometry(10, 10, 200, 30);
        second = new QLineEdit(&dialog);
        second->setGeometry(10, 60, 200, 30);
        dialog.show();
    }
    QDialog dialog;
    QLineEdit* first;
    QLineEdit* second;
};

TEST_F(EntryKeypadTest, TypesIntoTheOwnersFieldAndMovesOnWithEnter) {
    std::string card = "41";
    CKeypad2Dlg pad(&dialog);
    pad.CreateFor(&card, first);
    pad.SetPrompt("Credit Card Number");
    EXPECT_TRUE(pad.isVisible());
    EXPECT_EQ(pad.pos(), dialog.mapToGlobal(QPoint(310, 0)));
    EXPECT_EQ(first->text(), QStringLiteral("41"));
    EXPECT_EQ(pad.edit()->text(), QStringLiteral("41"));
    click(pad.key(1044));
    click(pad.key(pad_id::kDoubleZero));
    EXPECT_EQ(card, "41300");
    EXPECT_EQ(first->text(), QStringLiteral("41300"));
    click(pad.key(pad_id::kRubOut));
    EXPECT_EQ(card, "4130");
    EXPECT_EQ(pad.edit()->text(), QStringLiteral("4130"));
    key(&pad, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    EXPECT_EQ(card, "41307");
    // The keyboard at the pad's own edit (which the pad focuses when it is re-aimed): its keys go
    // through the pad's table as at the pad, into the owner's field; a key the pad has no use for
    // types nothing anywhere.
    for (QWidget* at : {static_cast<QWidget*>(pad.edit()), static_cast<QWidget*>(&pad)}) {
        key(at, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
        key(at, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    }
    EXPECT_EQ(card, "4130722");
    EXPECT_EQ(first->text(), QStringLiteral("4130722"));
    EXPECT_EQ(pad.edit()->text(), QStringLiteral("4130722"));
    key(pad.edit(), Qt::Key_Backspace);
    key(pad.edit(), Qt::Key_Backspace);
    EXPECT_EQ(card, "41307");
    EXPECT_EQ(pad.edit()->text(), QStringLiteral("41307"));
    save_screenshot(pad, "entry_keypad");
    first->setFocus();
    click(pad.key(pad_id::kEnter));
    ASSERT_TRUE(testing::process_until([&] { return dialog.focusWidget() == second; }));
    // Return typed at the pad's edit is its Enter.
    key(pad.edit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(testing::process_until([&] { return dialog.focusWidget() == first; }));
    // Re-aimed with a null text, the pad keeps both edits as they are.
    std::string expiry = "12";
    pad.SetTarget(&expiry, second);
    EXPECT_EQ(second->text(), QStringLiteral("12"));
    pad.SetTarget(nullptr, first);
    EXPECT_EQ(first->text(), QStringLiteral("41307"));
    EXPECT_EQ(pad.edit()->text(), QStringLiteral("12"));
    // X closes it; its owner makes a new one the next time.
    click(pad.key(pad_id::kClose));
    EXPECT_TRUE(pad.closed());
    EXPECT_FALSE(pad.isVisible());
}

// A keyboard at the owner's dialog while the pad shows (the dialog keeps the focus; the pad
// beside it is never the active window): whichever widget has the focus, the digits go through
// the pad into the owner's text and the target, and Return is the pad's Enter, on to the next
// field. Keys the pad has no use for go where they would go without it; once the pad is closed,
// every key does.
TEST_F(EntryKeypadTest, KeysTypedAtTheOwnersDialogAreThePadsWhileItShows) {
    auto* button = new QPushButton(QStringLiteral("#"), &dialog);
    button->setGeometry(220, 10, 40, 30);
    button->show();
    std::string card;
    CKeypad2Dlg pad(&dialog);
    pad.CreateFor(&card, first);
    first->setFocus();
    for (QWidget* at : {static_cast<QWidget*>(first), static_cast<QWidget*>(second),
                        static_cast<QWidget*>(button), static_cast<QWidget*>(&dialog)}) {
        key(at, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
    }
    EXPECT_EQ(card, "4444");
    EXPECT_EQ(first->text(), QStringLiteral("4444"));
    EXPECT_EQ(second->text(), QString());
    EXPECT_EQ(pad.edit()->text(), QStringLiteral("4444"));
    key(first, Qt::Key_Backspace);
    EXPECT_EQ(card, "444");
    // A letter, and '=' (which the pad has no key for), are the field's own, as without the pad.
    key(first, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
    key(first, Qt::Key_Equal, Qt::NoModifier, QStringLiteral("="));
    EXPECT_EQ(first->text(), QStringLiteral("444A="));
    EXPECT_EQ(card, "444");
    // A field that the dialog's on-screen keys are aimed at keeps what they (or a keyboard) type.
    TouchKeys::of(&dialog)->aim(second);
    ASSERT_TRUE(TouchKeys::find(&dialog)->press(QStringLiteral("5")));
    key(second, Qt::Key_6, Qt::NoModifier, QStringLiteral("6"));
    EXPECT_EQ(second->text(), QStringLiteral("56"));
    EXPECT_EQ(card, "444");
    TouchKeys::find(&dialog)->hide();
    key(first, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_TRUE(testing::process_until([&] { return dialog.focusWidget() == second; }));
    second->clear();
    pad.SetTarget(nullptr, second);
    click(pad.key(pad_id::kClose));
    key(second, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    EXPECT_EQ(second->text(), QStringLiteral("7"));
    EXPECT_EQ(card, "444");
}

TEST_F(EntryKeypadTest, TheSystemsCloseEndsItWithCancelAndNoClosedFlag) {
    std::string text;
    CKeypad2Dlg pad(&dialog);
    pad.CreateFor(&text, first);
    pad.close();
    EXPECT_EQ(pad.result(), CKeypad2Dlg::kCancelled);
    EXPECT_FALSE(pad.closed());
    EXPECT_FALSE(pad.isVisible());
}

}  // namespace
}  // namespace pos::shell
