// The sign-on dialog through requests 512, 510 and 511; the reconnect question, alone and as the
// document asks it; the settings sheet of the order line list's right button; the hidden list
// box panel.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/temp_site.h"
#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/list_box_panel_dlg.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/reconnect_dlg.h"
#include "terminal/shell/window/settings_sheet.h"
#include "terminal/shell/window/sign_on_dlg.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

// Runs the window's modal dialogs as the engine and the operator do: a request or a click opens
// the dialog, a handler registered with the DialogDriver acts in it while it is up, and the test
// checks the outcome once the opening call has returned. For sign-on, load_operators() sends the
// operator list, REQ_SIGN_ON_DIALOG shows it, and sign_on_result() fetches the answer to compare
// with padded(). The other tests read the return value, the document's settings or the recorded
// message boxes instead. A handler has to end its dialog, as the opening call waits for that.
struct SiteFirst {
    testsupport::TempSiteRoot site;
};

// SiteFirst stands before QtDispatcherTest in the base list, so the temporary site exists before
// the dispatcher fixture is built and is removed only after that fixture is gone.
class SignOnDialogTest : protected SiteFirst, public testing::QtDispatcherTest {
  protected:
    // Request 512's ten entries of 20 bytes: 4 of code, 12 of name, 4 unused.
    void load_operators() {
        std::vector<std::uint8_t> list(200, 0);
        // The first entry is 17 characters long and is cut to 16, so its name arrives as "ANNA
        // KOWALSK". Seven operators are sent, one more than the dialog has rows; the last three
        // entries stay all zero.
        const char* entries[] = {"1001ANNA KOWALSKI", "1002BOB",   "1003CARLA", "1004DMITRI",
                                 "1005EVE",           "1006FRANK", "1007GRACE"};
        // Blank-padded fixed fields.
        for (std::size_t i = 0; i < std::size(entries); ++i) {
            std::memset(&list[i * 20], ' ', 16);
            std::memcpy(&list[i * 20], entries[i], std::min<std::size_t>(16, std::strlen(entries[i])));
        }
        run_bytes(REQ_SET_SIGN_ON_LIST, list);
    }
    // Request 511's 100 bytes.
    std::vector<std::uint8_t> sign_on_result() {
        PostedRequest r;
        r.seq = ++seq;
        r.code = REQ_GET_SIGN_ON_RESULT;
        // The buffer is filled with 0xEE beforehand, so a byte the request leaves unwritten shows
        // up as 0xEE instead of passing for a zero. The result takes one byte more than the
        // answer's 100, to prove that the request stops there.
        std::memset(r.text.bytes().data(), 0xEE, r.text.bytes().size());
        dispatcher.dispatch(r);
        return std::vector<std::uint8_t>(r.text.bytes().begin(), r.text.bytes().begin() + 101);
    }
    // The expected reply: the answer, then zeros up to 100 bytes. The answer must not be longer
    // than 100 bytes, since it is copied in without a check.
    static std::vector<std::uint8_t> padded(const std::string& answer) {
        std::vector<std::uint8_t> b(100, 0);
        std::memcpy(b.data(), answer.data(), answer.size());
        b.push_back(0xEE);  // the 101st byte is not the request's
        return b;
    }

    // A handler stays registered after it has run: the settings test registers one and it serves
    // both openings of the sheet.
    DialogDriver driver;
};

TEST_F(SignOnDialogTest, ARowsCodeClearsFourBlanksCancelsEmptyAndEnterTheTypedCode) {
    load_operators();
    struct Case {
        const char* what;
        std::function<void(CSignOnDlg&)> operator_does;
        std::string answer;
    };
    const Case cases[] = {
        {"row 2 with its code changed",
         [](CSignOnDlg& d) {
             // Row numbers in the case names count from 1, the indexes from 0. The answer is what
             // the code field holds when the row is touched, 2002, not the 1002 that was loaded.
             d.code_field(1)->setText("2002");
             testing::click(d.row_button(1));
         },
         "2002"},
        {"row 6", [](CSignOnDlg& d) { testing::click(d.row_button(5)); }, "1006"},
        {"CLEAR", [](CSignOnDlg& d) { testing::click(d.clear_button()); }, "    "},
        {"Cancel", [](CSignOnDlg& d) { testing::click(find_control<QPushButton>(&d, kIdCancel)); }, ""},
        {"Escape", [](CSignOnDlg& d) { testing::key(&d, Qt::Key_Escape); }, ""},
        {"a typed code and Enter",
         [](CSignOnDlg& d) {
             d.typed_code()->setText("4711");
             testing::key(d.typed_code(), Qt::Key_Return);
         },
         "4711"},
    };
    for (const auto& c : cases) {
        // Filled inside the handler, where the dialog's fields can be read, and compared after the
        // dialog has ended.
        std::vector<std::string> rows;
        driver.when<CSignOnDlg>("CSignOnDlg", [&](CSignOnDlg& d) {
            for (int r = 0; r < SignOnForm::kRows; ++r) {
                rows.push_back(d.code_field(r)->text().toStdString() + "|" +
                               d.name_field(r)->text().toStdString());
            }
            c.operator_does(d);
        });
        run(REQ_SIGN_ON_DIALOG);
        // The list was loaded once for all the cases, so this also shows that the 2002 typed in
        // the first case does not stay: row 2 opens with 1002 again. Names keep their blanks up to
        // 12 characters, and the seventh operator, GRACE, has no row.
        EXPECT_EQ(rows,
                  (std::vector<std::string>{"1001|ANNA KOWALSK", "1002|BOB         ", "1003|CARLA       ",
                                            "1004|DMITRI      ", "1005|EVE         ", "1006|FRANK       "}))
            << c.what;
        // CLEAR and Cancel differ here: CLEAR gives four blanks and then zeros, Cancel and Escape
        // give zeros only.
        EXPECT_EQ(sign_on_result(), padded(c.answer)) << c.what;
    }
}

TEST_F(SignOnDialogTest, ACardSwipedIntoTheCodeFieldIsNeverShown) {
    load_operators();
    const std::string track = ";4111111111111111=25121010000012345678?";
    driver.when<CSignOnDlg>("CSignOnDlg", [&](CSignOnDlg& d) {
        // The code field must have the focus as the dialog opens, because the swipe arrives as
        // plain key strokes and goes wherever the focus is.
        EXPECT_EQ(d.focusWidget(), d.typed_code());
        for (char ch : track)
            testing::key(d.typed_code(), QChar(ch).toUpper().unicode(), Qt::NoModifier, QString(QChar(ch)));
        EXPECT_EQ(d.typed_code()->text().toStdString(), track);
        EXPECT_EQ(d.typed_code()->echoMode(), QLineEdit::Password);
        // text() holds the whole track while displayText() holds only the masks, so both are
        // checked.
        EXPECT_EQ(d.typed_code()->displayText().indexOf(QStringLiteral("4111")), -1);
        EXPECT_EQ(d.title()->text(), QStringLiteral("VUVO Riv Sign On"));
        EXPECT_EQ(d.palette().color(QPalette::Window), QColor(0xAD, 0xDF, 0xFF));
        testing::save_screenshot(d, "sign_on_dialog");
        testing::key(d.typed_code(), Qt::Key_Return);
    });
    run(REQ_SIGN_ON_DIALOG);
    // The whole track of 39 characters is the answer; it is not cut to the four characters of an
    // operator's code.
    EXPECT_EQ(sign_on_result(), padded(track));
}

TEST_F(SignOnDialogTest, TouchesOnThePadTypeTheCodeUnseenAndEnterOrOkSignsOn) {
    load_operators();
    struct Case {
        const char* what;
        std::vector<int> touches;
        std::string answer;
    };
    // In the first case 1042 types 1 and 1045 types 0. In the second, 1038 types the wrong digit,
    // 1105 removes it, 1039 types the 4 and 1050 enters the code.
    const Case cases[] = {
        {"1001 and OK", {1042, 1045, 1045, 1042, kIdOk}, "1001"},
        {"1004, a slip rubbed out, and the pad's Enter", {1042, 1045, 1045, 1038, 1105, 1039, 1050}, "1004"},
    };
    for (const auto& c : cases) {
        driver.when<CSignOnDlg>("CSignOnDlg", [&](CSignOnDlg& d) {
            for (int id : c.touches) {
                // OK is the dialog's own button and is found by its control id; the other touches
                // are keys of the pad.
                QAbstractButton* b = id == kIdOk ? find_control<QPushButton>(&d, kIdOk) : d.pad_key(id);
                ASSERT_NE(b, nullptr) << id;
                EXPECT_TRUE(b->isVisible()) << id;
                if (id == kIdOk) {
                    // Checked just before OK, when the field already holds 1001, so a code shown
                    // in clear would contain a "1".
                    EXPECT_EQ(d.typed_code()->displayText().indexOf(QStringLiteral("1")), -1) << "shown";
                    testing::save_screenshot(d, "sign_on_dialog_pad");
                }
                testing::click(b);
                // A swipe that comes now still lands in the code field.
                if (id != kIdOk && id != 1050) {
                    EXPECT_EQ(d.focusWidget(), d.typed_code()) << id;
                }
            }
        });
        run(REQ_SIGN_ON_DIALOG);
        EXPECT_EQ(sign_on_result(), padded(c.answer)) << c.what;
    }
}

// An operator's number typed while the program load runs, even at its "Printer Not Ready !!" box
// (which passes digits on to the key screen's queue), waits in the sign-on dialog's code field,
// unseen, and OK signs on with it; nothing of it is left for the order number prompt to read.
// Digits typed in the dialog go on after it; a key that is no digit stays queued for the engine.
TEST_F(SignOnDialogTest, ANumberTypedBeforeTheDialogOpensWaitsInItsCodeFieldUnseen) {
    load_operators();
    struct Case {
        const char* what;
        QString at_box;                  // typed while the load's box waits
        std::vector<std::uint8_t> keys;  // keys of the key screen after it
        QString in_dialog;               // typed into the dialog, then Enter; none: OK touched
        std::string field;               // the code field as the dialog opens
        std::string answer;
        std::vector<std::uint8_t> left;  // what the engine reads next
    };
    // In the third case "10" waits from the box, the key 20 is queued behind it, and "04" typed in
    // the dialog makes 1004. The 20 is neither taken into the field nor lost.
    const Case cases[] = {
        {"the whole number, then OK", "1001", {}, "", "1001", "1001", {}},
        {"its last digit typed in the dialog", "100", {}, "3", "100", "1003", {}},
        {"the key screen's CLEAR after two digits", "10", {20}, "04", "10", "1004", {20}},
        {"nothing typed", "", {}, "1002", "", "1002", {}},
    };
    for (const auto& c : cases) {
        // With an empty answerer the real box opens, so there is a modal window to type into.
        set_message_box_answerer({});
        const QString typed = c.at_box;
        // Queued before the box opens, because message_box() does not return until the box is
        // answered; the timer fires in the event loop that the box runs.
        QTimer::singleShot(0, [typed] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QWidget* at = box->focusWidget() ? box->focusWidget() : box;
            // The key code is counted up from Key_0, so '3' becomes Key_3; this works for digits
            // only.
            for (QChar ch : typed) testing::key(at, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
            testing::key(at, Qt::Key_Return);
        });
        EXPECT_EQ(window.message_box("Printer Not Ready !!", MessageBoxStyle::kOk), 1) << c.what;
        // These keys go into the queue after the digits typed at the box, in the order an operator
        // would have pressed them.
        for (std::uint8_t k : c.keys) doc.PutKey(k);
        driver.when<CSignOnDlg>("CSignOnDlg", [&](CSignOnDlg& d) {
            EXPECT_EQ(d.typed_code()->text().toStdString(), c.field) << c.what;
            EXPECT_EQ(d.typed_code()->echoMode(), QLineEdit::Password);
            EXPECT_EQ(d.typed_code()->displayText().indexOf(QStringLiteral("1")), -1) << "shown: " << c.what;
            EXPECT_EQ(d.focusWidget(), d.typed_code());
            // Selected text would be replaced by the next digit typed: "100" followed by 3 would
            // give "3" instead of "1003".
            EXPECT_FALSE(d.typed_code()->hasSelectedText()) << c.what;
            if (c.field == "1001") testing::save_screenshot(d, "sign_on_dialog_typed_ahead");
            if (c.in_dialog.isEmpty()) {
                testing::click(find_control<QPushButton>(&d, kIdOk));
                return;
            }
            for (QChar ch : c.in_dialog)
                testing::key(d.typed_code(), Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
            testing::key(d.typed_code(), Qt::Key_Return);
        });
        run(REQ_SIGN_ON_DIALOG);
        EXPECT_EQ(sign_on_result(), padded(c.answer)) << c.what;
        EXPECT_EQ(queued(), c.left) << c.what;
        // Empties the queue so that a key left by one case, such as the 20, does not turn up in
        // the next.
        doc.input().clear();
    }
}

TEST_F(SignOnDialogTest, ReconnectAnswersRetryOrExitProgramAndEscapeCountsAsRetry) {
    struct Case {
        const char* what;
        std::function<void(CReconnectDlg&)> operator_does;
        int answer;
    };
    // 7 comes from the Exit Program button alone; the other ways of leaving the dialog give 6, so
    // closing it by accident does not end the program.
    const Case cases[] = {
        {"Retry", [](CReconnectDlg& d) { testing::click(d.retry_button()); }, 6},
        {"Exit Program", [](CReconnectDlg& d) { testing::click(d.exit_button()); }, 7},
        {"Escape", [](CReconnectDlg& d) { testing::key(&d, Qt::Key_Escape); }, 6},
        {"Enter", [](CReconnectDlg& d) { testing::key(&d, Qt::Key_Return); }, 6},
        {"closed", [](CReconnectDlg& d) { d.close(); }, 6},
    };
    for (const auto& c : cases) {
        driver.when<CReconnectDlg>("CReconnectDlg", [&](CReconnectDlg& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Reconnect?"));
            // The std::string makes this compare the text; two char pointers would be compared by
            // address.
            if (std::string(c.what) == "Retry") testing::save_screenshot(d, "reconnect_dialog");
            c.operator_does(d);
        });
        EXPECT_EQ(window.run_reconnect_dialog(), c.answer) << c.what;
    }
}

TEST_F(SignOnDialogTest, TheDocumentsConnectionAsksAgainAfterEscapeAndEndsOnExitProgram) {
    int asked = 0;
    driver.when<CReconnectDlg>("CReconnectDlg", [&](CReconnectDlg& d) {
        // Escape counts as a retry, so the document goes through another round of tries and asks
        // again; the second answer ends it.
        if (++asked == 1) {
            testing::key(&d, Qt::Key_Escape);
        } else {
            testing::click(d.exit_button());
        }
    });
    // Nothing listens on the port: every try fails at once.
    const std::uint16_t port = testsupport::free_loopback_port();
    EXPECT_EQ(doc.ConnectMainLink("127.0.0.1", port), 1);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(doc.exit_chosen());
    // One pause is recorded for each try, over two rounds: the one before the first question and
    // the one that Escape started.
    EXPECT_EQ(pause.pauses.size(), 2u * CPelmoraDoc::kConnectTries);
}

TEST_F(SignOnDialogTest, TheRightButtonsSettingsRefuseAnAddressOutOfRangeAndKeepTheSheetOpen) {
    // A copy, so it still holds the old values after the sheet has changed the document's.
    const ConnectionSettings before = doc.connection_settings();
    int runs = 0;
    driver.when<CPSheet>("CPSheet", [&](CPSheet& sheet) {
        ++runs;
        // Checked at both openings, so the second also shows that the values typed before Escape
        // were dropped and the sheet was filled from the document again.
        EXPECT_EQ(sheet.page().server_name()->text().toStdString(), before.server);
        EXPECT_EQ(sheet.page().terminal()->text().toStdString(), std::to_string(before.terminal));
        QPushButton* ok = find_control<QPushButton>(&sheet, kIdOk);
        sheet.page().server_name()->setText("BACKOFFICE");
        // The name is valid and the terminal number is above 32, so this OK fails on the number
        // alone.
        sheet.page().terminal()->setText("65");
        testing::click(ok);
        EXPECT_TRUE(sheet.isVisible());
        sheet.page().terminal()->setText("5");
        // Now the number is in range and the backslash makes the name invalid, which brings up the
        // second message.
        sheet.page().server_name()->setText("BACK\\OFFICE");
        testing::click(ok);
        EXPECT_TRUE(sheet.isVisible());
        // The first opening ends with Escape to test cancelling; the second goes on, corrects the
        // name and is accepted with terminal 5.
        if (runs == 1) {
            testing::save_screenshot(sheet, "settings_sheet");
            testing::key(&sheet, Qt::Key_Escape);
            return;
        }
        sheet.page().server_name()->setText("BACKOFFICE");
        testing::click(ok);
    });
    // The click returns only after the sheet has closed, so the handler has finished by the next
    // line.
    testing::click(window.frame().list_view().viewport(), QPoint(50, 10), Qt::RightButton);
    EXPECT_EQ(runs, 1);
    // Compared before the second opening, which makes the same two mistakes and would add its own
    // messages.
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Please enter an integer between 4 and 32.",
                                                     "Server Computer Name: please enter a plain host name "
                                                     "(letters, digits, '-', '_' and '.')."}));
    // Cancelled: the document keeps its values.
    EXPECT_EQ(doc.connection_settings(), before);
    testing::click(window.frame().list_view().viewport(), QPoint(50, 10), Qt::RightButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(doc.connection_settings(), (ConnectionSettings{"BACKOFFICE", 5}));
    // Taken for the next connection: the terminal goes on as it is until then.
    EXPECT_EQ(doc.terminal_number(), before.terminal);
}

TEST_F(SignOnDialogTest, TheListBoxPanelIsMadeHiddenOverTheKeyView) {
    CListBoxPanelDlg* panel = window.list_box_panel();
    ASSERT_NE(panel, nullptr);
    // The key view is the panel's parent, so the panel is placed relative to it and is destroyed
    // with it.
    EXPECT_EQ(panel->parentWidget(), &window.frame().key_view());
    EXPECT_FALSE(panel->isVisible());
    // The list has to be reachable by its control id as well as through list(), and it starts with
    // no lines.
    ASSERT_NE(find_control<QListWidget>(panel, CListBoxPanelDlg::kListId), nullptr);
    EXPECT_EQ(panel->list()->count(), 0);
}

}  // namespace
}  // namespace pos::shell
