// The report option dialogs on Qt's offscreen platform: what the operator types and ticks reaches
// the members and the command line built from them, OK refuses with the check's message, Cancel
// leaves the members alone.
#include "termserver/window/report_option_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "termserver/window/tests/window_test_app.h"

namespace pos::tswindow {
namespace {
namespace report_dialogs_test {

using namespace pos::backoffice;

using testing::key_click;
using testing::key_clicks;
// Boxes that a test reads instead of an operator: a refusal's box is answered OK.
using RecordedBoxes = testing::ScriptedBoxes;

QApplication& offscreen_application() {
    return testing::window_test_app();
}

// Noon lies hours away from both ends of the day, so an hour's daylight-saving shift would still
// leave the same calendar date.
std::time_t local_time(int year, int month, int day) {
    return platform::make_local_time(year, month, day, 12, 0, 0);
}

// Throws instead of returning null, so a wrong id, or an id that belongs to another kind of
// control, ends the test with the id in its message. An ASSERT would not compile here, because the
// function returns a value.
QLineEdit& field(OptionForm& d, int id) {
    auto* e = d.control<QLineEdit>(id);
    if (!e) throw std::runtime_error("no field " + std::to_string(id));
    return *e;
}

// The text goes in as separate key events, so it passes through whatever length, digit and
// upper-case rules the field applies while typing; setText would bypass a validator. An empty text
// just clears the field.
void retype(OptionForm& d, int id, const char* text) {
    QLineEdit& e = field(d, id);
    e.clear();
    key_clicks(&e, QString::fromLatin1(text));
}

// Clicks only when the state differs, since a click on a box already in the wanted state would
// turn it the other way. A failed ASSERT leaves this helper only; the calling test runs on.
void tick(OptionForm& d, int id, bool on) {
    auto* box = d.control<QCheckBox>(id);
    ASSERT_NE(box, nullptr) << id;
    if (box->isChecked() != on) box->click();
    EXPECT_EQ(box->isChecked(), on) << id;
}

// The click is handled before this returns, with no event loop running, so callers can read the
// result, the members and the recorded boxes on their next line.
void press(OptionForm& d, int button_id) {
    auto* b = d.control<QPushButton>(button_id);
    ASSERT_NE(b, nullptr);
    b->click();
}
void press_ok(OptionForm& d) {
    press(d, 1);
}
void press_cancel(OptionForm& d) {
    press(d, 2);
}

// Every static text of the dialog, in no particular order.
std::vector<std::string> texts(const OptionForm& d) {
    std::vector<std::string> out;
    for (const QLabel* l : d.findChildren<QLabel*>()) out.push_back(l->text().toStdString());
    return out;
}
// Compares whole label texts, trailing blanks included: "Select Day of Week: " is found, the same
// words without the blank are not. Captions of check boxes are not labels and have to be read from
// the control itself.
bool shows(const OptionForm& d, const std::string& text) {
    const std::vector<std::string> all = texts(d);
    return std::find(all.begin(), all.end(), text) != all.end();
}

class ReportOptionDialogs : public ::testing::Test {
  protected:
    // Qt needs an application object before the first widget is made, so the fixture asks for it
    // ahead of the test body.
    ReportOptionDialogs() { offscreen_application(); }
    // GoogleTest builds a new fixture for each test, so the recorded texts start empty. No answers
    // are scripted here, so each box gets its default answer.
    RecordedBoxes boxes;
};

TEST_F(ReportOptionDialogs, TransactionReportTakesTheQueueDateAndBoxesIntoTheCommandLines) {
    // By terminal, queue 3 on 15 March 2005, the other presets kept.
    TransactionReportOptions by_terminal = TransactionReportOptions::preset(false, local_time(2005, 3, 15));
    {
        CTransactionReportDlg d(nullptr, boxes, by_terminal);
        EXPECT_EQ(d.windowTitle().toStdString(), "Transaction Report");
        for (const char* t : {"ORDER.QUE Number", "(1-9)", "Override Date:", "(MMDDYY)"})
            EXPECT_TRUE(shows(d, t)) << t;
        EXPECT_EQ(field(d, 1014).text().toStdString(), "1");
        // The date is one number in MMDDYY form: 3 * 10000 + 15 * 100 + 5 = 31505. The field shows
        // the bare number, while the command line below pads it to six digits, 031505.
        EXPECT_EQ(field(d, 1013).text().toStdString(), "31505");  // no leading zero
        EXPECT_FALSE(d.control<QCheckBox>(1011)->isChecked());
        EXPECT_FALSE(d.control<QCheckBox>(1012)->isChecked());
        retype(d, 1014, "3");
        press_ok(d);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(by_terminal.queue, 3);
    EXPECT_EQ(by_terminal.date, 31505);
    EXPECT_EQ(by_terminal.summary_arguments(3), "-F POS-B -Q ORDER3.QUE -RPT 03 -DT 031505");

    // The transaction list opens with Order Headers ticked; both cleared and no date.
    TransactionReportOptions list = TransactionReportOptions::preset(true, local_time(2005, 3, 15));
    {
        CTransactionReportDlg d(nullptr, boxes, list);
        EXPECT_TRUE(d.control<QCheckBox>(1011)->isChecked());
        tick(d, 1011, false);
        // Date 0 stands for no date and drops -DT from the line. With both boxes cleared -RPT goes
        // as well, which leaves just the -F and -Q parts.
        retype(d, 1013, "0");
        press_ok(d);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(list.list_arguments(), "-F POS-B -Q ORDER1.QUE");

    // Both ticked, another date.
    {
        // Works on the same options as the block before, so the dialog starts from what that OK
        // stored and not from the preset.
        CTransactionReportDlg d(nullptr, boxes, list);
        tick(d, 1011, true);
        tick(d, 1012, true);
        retype(d, 1013, "123104");
        press_ok(d);
    }
    EXPECT_EQ(list.list_arguments(), "-F POS-B -RPT 03 -Q ORDER1.QUE -DT 123104");
    EXPECT_TRUE(boxes.texts.empty());
}

// The cases share three option objects and run in order, so what one accepted OK stores is what a
// later case expects to find kept. The month goes 0, 13, 1 and the queue 1, 9, 2; moving or
// removing a case changes what the following ones must expect.
TEST_F(ReportOptionDialogs, OkIsRefusedWithTheCheckMessageAndTheMembersStayUntilTheFieldIsRight) {
    struct Case {
        const char* name;
        // Builds a new dialog on the shared options. The lambdas capture those objects by
        // reference, so the objects are declared before the table and outlive it.
        std::function<std::unique_ptr<OptionForm>(MessageBoxes&)> open;
        int id;             // the field typed into (0: none)
        const char* typed;  // what the operator types before the first OK
        const char* message;
        const char* fixed;                    // what makes the field right
        std::function<bool()> members_kept;   // before the field is right
        std::function<bool()> members_taken;  // after the accepted OK
    };
    KeyboardMaskOptions mask;
    TransactionReportOptions report;
    InventoryPostOptions post;
    // Typed values lie just outside their ranges (14 over 13, 10 over 9, 1000000 over 999999, 0
    // under 1, 100 over 99), and several corrections sit exactly on a limit. In the last case the
    // first table is still 99 from the case before while the last table becomes 5, and OK accepts
    // that.
    const Case cases[] = {
        {"inventory post with the preset month",
         [&](MessageBoxes& b) { return std::make_unique<CInventoryPostDlg>(nullptr, b, post); }, 0, "",
         "Please enter an integer between 1 and 13.", "13", [&] { return post.month == 0; },
         [&] { return post.month == 13 && post.arguments() == "-F INV-R -CM 13 -RI -PP -PS -RP -RS"; }},
        {"inventory post month 14",
         [&](MessageBoxes& b) { return std::make_unique<CInventoryPostDlg>(nullptr, b, post); }, 1033, "14",
         "Please enter an integer between 1 and 13.", "1", [&] { return post.month == 13; },
         [&] { return post.month == 1; }},
        {"queue number 10",
         [&](MessageBoxes& b) { return std::make_unique<CTransactionReportDlg>(nullptr, b, report); }, 1014,
         "10", "Please enter an integer between 1 and 9.", "9", [&] { return report.queue == 1; },
         [&] { return report.queue == 9; }},
        {"queue number not a number",
         [&](MessageBoxes& b) { return std::make_unique<CTransactionReportDlg>(nullptr, b, report); }, 1014,
         "x", "Please enter an integer between 1 and 9.", "2", [&] { return report.queue == 9; },
         [&] { return report.queue == 2; }},
        {"date of seven digits",
         [&](MessageBoxes& b) { return std::make_unique<CTransactionReportDlg>(nullptr, b, report); }, 1013,
         "1000000", "Please enter an integer between 0 and 999999.", "999999",
         [&] { return report.date == 0; }, [&] { return report.date == 999999; }},
        {"keyboard table 0",
         [&](MessageBoxes& b) { return std::make_unique<CKeyboardMaskDlg>(nullptr, b, mask); }, 1000, "0",
         "Please enter an integer between 1 and 99.", "99", [&] { return mask.first_table == 1; },
         [&] { return mask.first_table == 99; }},
        {"keyboard last table 100",
         [&](MessageBoxes& b) { return std::make_unique<CKeyboardMaskDlg>(nullptr, b, mask); }, 1001, "100",
         "Please enter an integer between 1 and 99.", "5", [&] { return mask.last_table == 1; },
         [&] { return mask.last_table == 5 && mask.first_table == 99; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder lives as long as the whole test, and the check below compares its full
        // contents, so texts from the previous case have to go first.
        boxes.texts.clear();
        std::unique_ptr<OptionForm> d = c.open(boxes);
        // With id 0 nothing is typed and OK meets the preset itself: month 0, which lies outside 1
        // to 13.
        if (c.id) retype(*d, c.id, c.typed);
        press_ok(*d);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message});
        EXPECT_NE(d->result(), QDialog::Accepted);
        // Has to run before the second OK, which stores the corrected value in the same members.
        EXPECT_TRUE(c.members_kept());
        // The same dialog stays open after the refusal and takes the correction. Id 0 names no
        // field, so that case corrects the month, 1033.
        retype(*d, c.id ? c.id : 1033, c.fixed);
        press_ok(*d);
        // Still the one box from the refusal: the accepted OK must not add another.
        EXPECT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_TRUE(c.members_taken());
    }
}

TEST_F(ReportOptionDialogs, CancelLeavesTheMembersAsTheyWere) {
    InventoryPostOptions post;
    // Month 4 differs from both the preset 0 and the 7 typed below, so a reset and a leaked edit
    // would each show up.
    post.month = 4;
    VoidBatchItemsOptions void_items;
    ReportTypeOptions type;
    {
        CInventoryPostDlg d(nullptr, boxes, post);
        retype(d, 1046, "INV-B");
        retype(d, 1033, "7");
        tick(d, 1034, false);
        press_cancel(d);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    {
        CVoidBatchItemsDlg d(nullptr, boxes, void_items);
        retype(d, 1045, "CHARGE2.QUE");
        retype(d, 1039, "12");
        // Sent to the dialog itself, where QDialog treats Escape as a rejection; this covers the
        // way out that does not use the Cancel button.
        key_click(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    {
        CReportTypeDlg d(nullptr, boxes, type);
        d.control<QRadioButton>(1057)->click();
        press_cancel(d);
    }
    EXPECT_EQ(post.data_base, "INV-R");
    EXPECT_EQ(post.month, 4);
    EXPECT_EQ(post.post_sales, 1);
    EXPECT_EQ(void_items.batch, "CHARGE1.QUE");
    EXPECT_EQ(void_items.items[0], "");
    EXPECT_EQ(type.current, 1);
    EXPECT_EQ(type.year_to_date, 0);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ReportOptionDialogs, TimeAndAttendanceListsAreAlphabeticalAndOpenOnCardAndDate) {
    // A row's position is not the number stored for it. Row 0, "by card #", becomes -SP 7; row 2,
    // "by date", becomes -SS 5; row 5, "by job", is stored as 2 and row 7, "no sort", as 0.
    // Reordering the names therefore must not alter the stored numbers.
    const std::vector<std::string> names = {"by card #", "by class", "by date", "by dept",
                                            "by div",    "by job",   "by task", "no sort"};
    TimeAttendanceOptions options;
    options.primary_sort = 0;  // the lists open on their own sorts whatever the members held
    options.secondary_sort = 1;
    {
        CTimeAttendanceDlg d(nullptr, boxes, options);
        EXPECT_EQ(d.windowTitle().toStdString(), "Time and Attendance ");
        for (const char* t : {"Primary sort:", "Secondary sort:", "Sort Exclusion"})
            EXPECT_TRUE(shows(d, t)) << t;
        for (int id : {1015, 1016}) {
            auto* list = d.control<QComboBox>(id);
            ASSERT_NE(list, nullptr);
            std::vector<std::string> shown;
            for (int i = 0; i < list->count(); ++i) shown.push_back(list->itemText(i).toStdString());
            EXPECT_EQ(shown, names) << id;
        }
        EXPECT_EQ(d.control<QComboBox>(1015)->currentText().toStdString(), "by card #");
        EXPECT_EQ(d.control<QComboBox>(1016)->currentText().toStdString(), "by date");
        for (int id : {1017, 1018, 1019}) EXPECT_TRUE(d.control<QCheckBox>(id)->isChecked()) << id;
        EXPECT_EQ(field(d, 1020).text().toStdString(), "");
        press_ok(d);
    }
    // The exclusion is right-aligned in four places after one separating blank. Empty, it leaves
    // five blanks; "AB" further down gives three blanks and then the two letters.
    EXPECT_EQ(options.arguments(1),
              "-F POS-B -RPT 01 -OPT 1 -IT 1 -SM 1 -SP 7 -SS 5 -SX" + std::string(5, ' '));

    // The operator picks other sorts, clears Page Breaks and excludes something.
    {
        CTimeAttendanceDlg d(nullptr, boxes, options);
        d.control<QComboBox>(1015)->setCurrentIndex(5);  // by job
        d.control<QComboBox>(1016)->setCurrentIndex(7);  // no sort
        tick(d, 1017, false);
        retype(d, 1020, "AB");
        press_ok(d);
    }
    EXPECT_EQ(options.primary_sort, 2);
    EXPECT_EQ(options.secondary_sort, 0);
    EXPECT_EQ(options.arguments(3), "-F POS-B -RPT 03 -OPT 0 -IT 1 -SM 1 -SP 2 -SS 0 -SX   AB");
}

TEST_F(ReportOptionDialogs, ATouchAnywhereOnACheckBoxsCellTogglesIt) {
    KeyboardMaskOptions options;
    CKeyboardMaskDlg dlg(nullptr, boxes, options);
    // Shown before the resize, because showing the dialog runs its layout, which would set the
    // cell's width again.
    dlg.show();
    auto* plu = dlg.control<QCheckBox>(1009);
    ASSERT_NE(plu, nullptr);
    plu->resize(400, plu->height());  // a wide cell, far wider than "PLU Numbers"
    // Ten pixels inside the right edge of the 400-pixel cell, well past the caption, where a plain
    // QCheckBox would not count the hit.
    const QPoint at(390, plu->height() / 2);
    // A button clicks on the release that follows a press inside it, so both events are needed.
    // During the release no button is held any more, hence NoButton in the held-buttons argument.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, plu->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plu, &e);
    }
    EXPECT_TRUE(plu->isChecked());
}

TEST_F(ReportOptionDialogs, KeyboardMaskAndReportTypeChoicesReachTheirOptions) {
    struct Case {
        const char* name;
        // 16.5 takes precedence: with both pitches ticked the line has -TYPEPR 1, with 17 alone
        // -TYPEPR 2, and with neither the switch is left out.
        bool plu, pitch_16_5, pitch_17, alpha;
        const char* line;
    } cases[] = {
        {"both pitches", false, true, true, false, "-F POS-B -FPS 12 -LPS 03 -TYPEPR 1"},
        {"17 only, alpha and PLU", true, false, true, true,
         "-F POS-B -FPS 12 -LPS 03 -TYPEPR 2 -ALPHA -NPLU"},
        {"neither pitch", false, false, false, false, "-F POS-B -FPS 12 -LPS 03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardMaskOptions options;
        CKeyboardMaskDlg d(nullptr, boxes, options);
        EXPECT_EQ(d.windowTitle().toStdString(), "Print Keyboard Mask Options");
        EXPECT_TRUE(shows(d, "Preset table number range:"));
        EXPECT_TRUE(shows(d, "through"));
        EXPECT_EQ(d.control<QCheckBox>(1007)->text().toStdString(), "17 char/in");
        // 17 starts ticked, so the case with neither pitch really has to clear it.
        EXPECT_TRUE(d.control<QCheckBox>(1007)->isChecked());
        EXPECT_EQ(d.control<QCheckBox>(1008)->text().toStdString(), "16.5char/in");
        // Table numbers are padded to two digits on the command line, so 12 and 3 become -FPS 12
        // and -LPS 03.
        retype(d, 1000, "12");  // the first may exceed the last
        retype(d, 1001, "3");
        tick(d, 1009, c.plu);
        tick(d, 1008, c.pitch_16_5);
        tick(d, 1007, c.pitch_17);
        tick(d, 1010, c.alpha);
        press_ok(d);
        EXPECT_EQ(options.arguments(), c.line);
    }

    ReportTypeOptions type;
    {
        CReportTypeDlg d(nullptr, boxes, type);
        EXPECT_EQ(d.windowTitle().toStdString(), "Report Type Selection");
        EXPECT_TRUE(d.control<QRadioButton>(1056)->isChecked());
        d.control<QRadioButton>(1057)->click();
        press_ok(d);
    }
    EXPECT_EQ(type.arguments(9), "-F SALES -RPT 09 -TYPE 2");
    {
        CReportTypeDlg d(nullptr, boxes, type);
        // The stored choice is 1057 by now, yet the dialog opens on 1056 again: it starts from its
        // own preset, not from the members.
        EXPECT_TRUE(d.control<QRadioButton>(1056)->isChecked());
        d.control<QRadioButton>(1056)->click();
        press_ok(d);
    }
    EXPECT_EQ(type.arguments(1), "-F SALES -RPT 01 -TYPE 1");
}

TEST_F(ReportOptionDialogs, TextFieldsKeepTheirLengthsDigitsAndUpperCase) {
    ReprintReportsOptions reprint;
    {
        CReprintReportsDlg d(nullptr, boxes, reprint);
        for (const char* t :
             {"Select Day of Week: ", "(SU, MO, TU,  WE, TH, FR, SA)",
              "Select Archive Drive: ", "D for hard disk, A for day disk.",
              "Select Report Name:", "Report name from the list below or * for all.", "PSUM01 -- PSUM03",
              "DEPOSIT, CMNLOG, SVCRDIT, CRHIST", "Time & Attendence Reports", "Added Value Tax Report"})
            EXPECT_TRUE(shows(d, t)) << t;
        // The keys carry lower-case text, so the capitals come from the field. Characters past the
        // limit are dropped: "mon" gives MO, "da" gives D, and the nine characters of "psum01abc"
        // are cut to eight.
        retype(d, 1048, "mon");
        retype(d, 1049, "da");
        retype(d, 1024, "psum01abc");
        EXPECT_EQ(field(d, 1048).text().toStdString(), "MO");
        EXPECT_EQ(field(d, 1049).text().toStdString(), "D");
        EXPECT_EQ(field(d, 1024).text().toStdString(), "PSUM01AB");
        press_ok(d);
    }
    EXPECT_EQ(reprint.command_line(), "pos-rpt1.bat MO D PSUM01AB");

    VoidBatchItemsOptions items;
    {
        CVoidBatchItemsDlg d(nullptr, boxes, items);
        EXPECT_EQ(field(d, 1045).text().toStdString(), "CHARGE1.QUE");
        retype(d, 1045, "CHARGE22.QUE");
        // The letter is refused without using up a place: 1, 2, 3 and 4 fill the field, and 5, 6
        // and 7 find it full.
        retype(d, 1039, "12a34567");   // digits only, four of them
        retype(d, 1047, "123456789");  // the long field takes eight
        retype(d, 1051, "9");
        EXPECT_EQ(field(d, 1039).text().toStdString(), "1234");
        EXPECT_EQ(field(d, 1047).text().toStdString(), "12345678");
        press_ok(d);
    }
    // The runs of seven and four blanks between the items are part of the expected line, so items
    // left empty must not be closed up.
    EXPECT_EQ(items.arguments(),
              "CHARGE22.QUE 1234" + std::string(7, ' ') + "12345678" + std::string(4, ' ') + "9");

    InventoryPostOptions post;
    {
        CInventoryPostDlg d(nullptr, boxes, post);
        EXPECT_EQ(field(d, 1046).text().toStdString(), "INV-R");
        retype(d, 1046, "INV-B");
        retype(d, 1033, "1a2");  // the month takes digits only
        EXPECT_EQ(field(d, 1033).text().toStdString(), "12");
        tick(d, 1035, false);
        tick(d, 1036, false);
        press_ok(d);
    }
    // The two cleared boxes take -PP and -RS out of the full set of switches; the others keep
    // their order.
    EXPECT_EQ(post.arguments(), "-F INV-B -CM 12 -RI -PS -RP");

    SpecialReportOptions special;
    {
        CSpecialReportDlg d(nullptr, boxes, special);
        EXPECT_TRUE(shows(d, "Tips and Special Reports"));
        EXPECT_EQ(field(d, 1022).text().toStdString(), "TIPS");
        retype(d, 1023, "WEEKLY123");
        press_ok(d);
    }
    EXPECT_EQ(special.arguments(), "-F TIPS -RPT WEEKLY12");

    SelectBatchOptions batch;
    {
        CSelectBatchDlg d(nullptr, boxes, batch);
        EXPECT_TRUE(shows(d, "Select Credit Card Batch: "));
        EXPECT_EQ(field(d, 1047).text().toStdString(), "ORDER1.QUE");
        retype(d, 1047, "ORDER2.QUE");
        // QDialog passes Enter on to its default button only while that button is visible, so the
        // dialog must be shown before the key is sent.
        d.show();
        key_click(&field(d, 1047), Qt::Key_Return);  // Enter presses OK
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(batch.batch, "ORDER2.QUE");
    EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace report_dialogs_test
}  // namespace
}  // namespace pos::tswindow
