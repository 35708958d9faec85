// The card entry dialog with its entry keypad: the keypad following the fields and Tab around
// them, the expiry's four digits that OK wants, Cancel, and the keypad closed by its own key.
#include "terminal/dialogs/card_entry_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "common/ui/control_ids.h"
#include "terminal/shell/window/keypad2_dlg.h"
#include "terminal/shell/window/model/pad_keys.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

namespace card_test {

// A digit key of the keypad, found by its caption.
void press_digits(CKeypad2Dlg* pad, const std::string& digits) {
    // Clicks the first button whose caption is the character and then moves on to the next one. A
    // character without a key is passed over silently and shows up later as a gap in the field's
    // text.
    for (char c : digits) {
        for (auto* b : pad->findChildren<QAbstractButton*>()) {
            if (b->text() == QString(QChar::fromLatin1(c))) {
                testing::click(b);
                break;
            }
        }
    }
}

}  // namespace card_test

// The bases are built before the members and destroyed after them. That order matters here because
// Qt needs its application object before a widget is made, and the dialog is a member.
class CardEntryDlgTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    // Registers the operator's steps first, because run_modal() returns only when the dialog has
    // ended. The texts are set through OnInitDialog() before it is shown. The dialog stays in the
    // fixture, so its entry and keypad can be looked at after the run, until the next run replaces
    // it.
    int run(const CardEntry& given, std::function<void(CCardEntryDlg&)> operator_does) {
        driver.when<CCardEntryDlg>("CCardEntryDlg", std::move(operator_does));
        dialog = std::make_unique<CCardEntryDlg>();
        dialog->OnInitDialog(given);
        return run_modal(*dialog);
    }
    // The dialog can be without a keypad, and "none" records that case without following a null
    // pointer.
    static std::string prompt(CCardEntryDlg& d) {
        return d.keypad() ? d.keypad()->prompt().toStdString() : "none";
    }
    static QPushButton* button(CCardEntryDlg& d, int id) { return find_control<QPushButton>(&d, id); }

    testing::AnsweredMessageBoxes boxes;
    DialogDriver driver;
    std::unique_ptr<CCardEntryDlg> dialog;
};

TEST_F(CardEntryDlgTest, TheKeypadTypesIntoTheFocusedFieldAndTabGoesRoundTheThree) {
    std::vector<std::string> prompts;
    std::vector<int> fields;
    bool keypad_beside = false;
    const int result = run({}, [&](CCardEntryDlg& d) {
        prompts.push_back(prompt(d));
        card_test::press_digits(d.keypad(), "5500000000000004");
        // Three Tabs go from the number to the expiry, the zip code and back to the number. The
        // prompt is noted before digits are pressed, so the prompts hold four entries with the
        // first one repeated at the end, and the last round types nothing.
        for (int i = 0; i < 3; ++i) {
            testing::key(&d, Qt::Key_Tab);
            testing::process_until([] { return true; });
            prompts.push_back(prompt(d));
            fields.push_back(d.current_field());
            if (i == 0) card_test::press_digits(d.keypad(), "0327");
            if (i == 1) card_test::press_digits(d.keypad(), "627011234");
        }
        // The form and its keypad beside it, as the screen shows them.
        QApplication::processEvents();
        // The keypad is not part of what the dialog's grab() draws, so both are grabbed and
        // painted at their offsets from the corner of the rectangle that holds them both.
        const QRect both = d.geometry().united(d.keypad()->geometry());
        QPixmap screen(both.size());
        screen.fill(Qt::darkGray);
        QPainter painter(&screen);
        painter.drawPixmap(d.geometry().topLeft() - both.topLeft(), d.grab());
        painter.drawPixmap(d.keypad()->geometry().topLeft() - both.topLeft(), d.keypad()->grab());
        // Ends the painting before the pixmap is saved, as the painter itself lives on to the end
        // of the function.
        painter.end();
        keypad_beside = d.keypad()->geometry().left() >= d.geometry().right();
        EXPECT_TRUE(
            screen.save(QString::fromStdString((testing::screenshot_dir() / "card_entry.png").string())));
        testing::click(button(d, 1));
    });
    EXPECT_EQ(prompts, (std::vector<std::string>{"Credit Card Number", "Expiration Date", "Zip Code",
                                                 "Credit Card Number"}));
    EXPECT_EQ(fields, (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(keypad_beside);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog->entry().number, "5500000000000004");
    EXPECT_EQ(dialog->entry().expiry, "0327");
    EXPECT_EQ(dialog->entry().zip, "627011234");
    // The keypad goes away with the dialog's OK, and the dialog does not keep a pointer to it.
    EXPECT_EQ(dialog->keypad(), nullptr);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(CardEntryDlgTest, AnExpiryOfOtherThanFourCharactersKeepsTheDialogOpen) {
    struct Case {
        const char* expiry;
        bool refused;
    };
    const Case cases[] = {{"327", true}, {"", true}, {"03271", false}, {"1228", false}};
    for (const auto& c : cases) {
        // The message list belongs to the fixture and would otherwise still hold the refusal of
        // the case before.
        boxes.texts.clear();
        bool open_after_ok = false;
        const int result = run({"4111111111111111", "0101", "62701"}, [&](CCardEntryDlg& d) {
            // Replaces the valid 0101 given at the start, so the outcome depends on this text
            // alone. Unlike typing, it sets the whole text at once; 03271 is cut to the four
            // characters 0327 and OK accepts it.
            d.edit(1388)->setText(QString::fromLatin1(c.expiry));
            testing::click(button(d, 1));
            open_after_ok = d.isVisible();
        });
        EXPECT_EQ(open_after_ok, c.refused) << c.expiry;
        // A refused OK leaves the dialog to the driver's Escape.
        EXPECT_EQ(result, c.refused ? 2 : 1) << c.expiry;
        EXPECT_EQ(boxes.texts, c.refused ? std::vector<std::string>{"Expiration date must have 4 digits"}
                                         : std::vector<std::string>{})
            << c.expiry;
    }
    // Five characters do not fit the field: the fifth is not taken.
    EXPECT_EQ(dialog->entry().expiry, "1228");
}

TEST_F(CardEntryDlgTest, CancelKeepsTheCallersTextsAndTheFieldsOpenWithThem) {
    std::vector<std::string> shown;
    const int result = run({"4111111111111111", "1228", "62701"}, [&](CCardEntryDlg& d) {
        for (int id : {1387, 1388, 1389}) shown.push_back(d.edit(id)->text().toStdString());
        // The changed number must not reach entry(): after Cancel it still gives the
        // 4111111111111111 that the caller passed in.
        d.edit(1387)->setText(QStringLiteral("9999"));
        testing::click(button(d, 2));
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"4111111111111111", "1228", "62701"}));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(dialog->entry().number, "4111111111111111");
}

TEST_F(CardEntryDlgTest, AfterTheKeypadsOwnCloseKeyTheNextFocusOnlyRemovesItTheOneAfterBringsANewOne) {
    std::string after_close, after_first_focus, after_second_focus;
    bool new_pad_shown = false;
    run({}, [&](CCardEntryDlg& d) {
        // The keypad's own key hides it but leaves the dialog holding it, which is why the state
        // is "hidden" here and not "none".
        testing::click(d.keypad()->key(pad_id::kClose));
        after_close = d.keypad() && !d.keypad()->isVisible() ? "hidden" : "?";
        // Called directly, so one call is one focus change. This first one drops the hidden keypad
        // and brings no other, and the second makes a new one for field 2.
        d.OnFieldFocus(1);
        after_first_focus = prompt(d);
        d.OnFieldFocus(2);
        after_second_focus = prompt(d);
        new_pad_shown = d.keypad() && d.keypad()->isVisible();
        testing::click(button(d, 2));
    });
    EXPECT_EQ(after_close, "hidden");
    EXPECT_EQ(after_first_focus, "none");
    EXPECT_EQ(after_second_focus, "Zip Code");
    EXPECT_TRUE(new_pad_shown);
}

}  // namespace
}  // namespace pos::shell
