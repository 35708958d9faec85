// The batch number dialog under the set-new-batch-number command, the business-day calendar dialog
// under the manual closing, and the program's boxes without a display, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"
#include "termserver/window/batch_number_dlg.h"
#include "termserver/window/calendar_dlg.h"
#include "termserver/window/tests/window_test_app.h"
#include "termserver/window/ts_message_box.h"

namespace pos::tswindow {
namespace {
namespace batch_calendar_test {

using calendar::CalendarDate;

using testing::key_click;
using testing::key_clicks;
using testing::ScriptedBoxes;

QApplication& offscreen_app() {
    return testing::window_test_app();
}

// Collects the traced lines for comparison; a test clears `on` to see that a sink which is off
// receives nothing.
class RecordedTrace : public frames::TraceSink {
  public:
    bool on = true;
    std::vector<std::string> lines;
    bool tracing() const override { return on; }
    void trace(std::string_view line) override { lines.emplace_back(line); }
};

// Buttons are found by their id as object name, 1 for OK and 2 for Cancel. A missing button ends
// this helper, not the test that called it.
void press(QDialog& d, int id) {
    auto* b = d.findChild<QPushButton*>(QString::number(id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
}

const std::string kKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";

// The root is declared before the registry, which lives in a directory under it. The pinned clock
// gives the log line its time and makes 16 March 2005 the next day of business.
struct Site {
    testsupport::TempSiteRoot root;
    testsupport::PinnedClock clock{2005, 3, 15, 14, 7, 9};
    platform::Registry registry{root.path() / "registry"};
    Site() {
        root.mkdir("C/Pos");
        offscreen_app();
    }
};

TEST(BatchNumberDialog, OffersTheStoredNumberRefusesOutOfRangeAndWritesTheConfirmedOne) {
    Site site;
    ASSERT_TRUE(site.registry.create_key(kKey));
    ASSERT_TRUE(site.registry.write_string(kKey, "Next Batch Nbr", "045"));
    ScriptedBoxes boxes;
    std::vector<std::string> offered;
    // This function stands in for the modal run: it types and presses as an operator would and
    // hands back the dialog's result.
    QtBatchNumberUi ui(nullptr, boxes, [&](QDialog& d) {
        auto& form = dynamic_cast<OptionForm&>(d);
        EXPECT_EQ(form.windowTitle().toStdString(), "Reset Credit Card Batch Number Dialog");
        std::vector<std::string> labels;
        for (const QLabel* l : form.findChildren<QLabel*>()) labels.push_back(l->text().toStdString());
        for (const char* t : {"Batch number:", "(001 - 999)", "Normally assigned automatically."})
            EXPECT_NE(std::find(labels.begin(), labels.end(), t), labels.end()) << t;
        auto* field = form.control<QLineEdit>(1050);
        offered.push_back(field->text().toStdString());
        // 0 and 1000 lie just outside the range 1 to 999, so each brings a message and leaves the
        // dialog open for the next try; 45 is accepted and therefore comes last.
        for (const char* typed : {"0", "1000", "45"}) {
            field->clear();
            key_clicks(field, QString::fromLatin1(typed));
            press(form, 1);
        }
        return d.result();
    });
    backoffice::set_new_batch_number(ui, site.registry);
    // The stored "045" is offered as a number, without its leading zero, and the dialog is run
    // once.
    EXPECT_EQ(offered, std::vector<std::string>{"45"});
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Please enter an integer between 1 and 999.",
                                                     "Please enter an integer between 1 and 999."}));
    EXPECT_EQ(site.registry.read_string(kKey, "Next Batch Nbr"), "45");
    // The log pads the number to four digits, 0045, while the registry takes the plain 45.
    EXPECT_EQ(site.root.read("C/Pos/Cmn.Log"),
              "03-15-05 14:07:09 SET BATCH NBR  0045" + std::string(30, ' ') + "\r\n");
}

TEST(BatchNumberDialog, CancelWritesNothing) {
    Site site;
    ASSERT_TRUE(site.registry.create_key(kKey));
    ASSERT_TRUE(site.registry.write_string(kKey, "Next Batch Nbr", "7"));
    ScriptedBoxes boxes;
    QtBatchNumberUi ui(nullptr, boxes, [&](QDialog& d) {
        auto& form = dynamic_cast<OptionForm&>(d);
        // 300 is within the range, so it is Cancel alone that keeps it from being stored.
        form.control<QLineEdit>(1050)->setText("300");
        press(form, 2);
        return d.result();
    });
    backoffice::set_new_batch_number(ui, site.registry);
    EXPECT_EQ(site.registry.read_string(kKey, "Next Batch Nbr"), "7");
    EXPECT_FALSE(std::filesystem::exists(site.root.path() / "C/Pos/Cmn.Log"));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(CalendarDialog, OpensOnItsDateAndReturnsTheDayPicked) {
    // The last day of a year, so that one step forward crosses both a month and a year: 31
    // December 2005 becomes 1 January 2006.
    testsupport::PinnedClock clock{2005, 12, 31, 9, 0, 0};
    offscreen_app();
    CCalendarDlg d;
    EXPECT_EQ(d.windowTitle().toStdString(), "Calendar");
    EXPECT_EQ(d.date().date(), (CalendarDate{2005, 12, 31}));
    d.SetDate(platform::clock().now());
    d.NextDay();
    // Set before the dialog runs; the check inside finds 0xFFFFFF, so opening resets the control's
    // color.
    d.control().SetBackColor(0x0000FF);
    // Cancel: the control moved, the date did not.
    int opened = d.DoModal([&](QDialog& dialog) {
        EXPECT_EQ(d.control().date(), (CalendarDate{2006, 1, 1}));
        EXPECT_EQ(d.control().GetBackColor(), 0xFFFFFFu);
        // The control goes back to 31 December 2005, yet after Cancel the dialog's own date is
        // still 1 January 2006.
        d.control().PreviousDay();
        press(dialog, 2);
        return dialog.result();
    });
    EXPECT_EQ(opened, QDialog::Rejected);
    EXPECT_EQ(d.date().date(), (CalendarDate{2006, 1, 1}));
    // OK on a day of another month and year.
    opened = d.DoModal([&](QDialog& dialog) {
        // The second run starts from the dialog's date again, not from the day where the cancelled
        // control was left.
        EXPECT_EQ(d.control().date(), (CalendarDate{2006, 1, 1}));
        // Seven days before 1 January 2006 is 25 December 2005, the date OK hands over.
        d.control().PreviousWeek();
        press(dialog, 1);
        return dialog.result();
    });
    EXPECT_EQ(opened, QDialog::Accepted);
    EXPECT_EQ(d.date().date(), (CalendarDate{2005, 12, 25}));
}

TEST(CalendarDialog, ManualClosingAsksAgainOnNoAndQueuesTheDayConfirmed) {
    Site site;  // no ORDER1.QUE: straight on to the calendar's message
    ScriptedBoxes boxes;
    std::vector<CalendarDate> presets;
    // From 15 March the 18th is three days ahead and brings the question, which the scripted box
    // answers No; the 16th is the next day and passes without one.
    const CalendarDate picks[] = {{2005, 3, 18}, {2005, 3, 16}};
    QtClosingUi ui(nullptr, boxes, [&](QDialog& dialog) {
        auto& d = dynamic_cast<CCalendarDlg&>(dialog);
        presets.push_back(d.control().date());
        // The number of presets seen so far selects the pick, so the two picks serve exactly two
        // openings.
        const CalendarDate pick = picks[presets.size() - 1];
        // Setting just the day is enough, as both picks lie in the month the calendar opens on.
        d.control().SetDay(static_cast<std::int16_t>(pick.day));
        press(d, 1);
        return d.result();
    });
    std::optional<frames::CTermMsg> request = backoffice::run_manual_closing(ui, platform::clock().now());
    ASSERT_TRUE(request.has_value());
    // The second opening is preset to tomorrow again, so the refused 18th is not kept.
    EXPECT_EQ(presets, (std::vector<CalendarDate>{{2005, 3, 16}, {2005, 3, 16}}));
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{
                               "Upon exiting this dialog, a Calendar will display.\n\nSelect the next day of "
                               "business on the calendar.  The default date will be set to tomorrow.",
                               "The New Day of Business is more than one day in the future!\n\nIs this "
                               "correct?"}));
    EXPECT_EQ(boxes.buttons, (std::vector<Buttons>{Buttons::kOk, Buttons::kYesNoCancel}));

    // Cancel on the calendar stops the closing.
    ScriptedBoxes quiet;
    // The introductory message is still answered; the closing ends at the calendar, and no request
    // comes back.
    QtClosingUi cancelling(nullptr, quiet, [](QDialog& d) {
        press(d, 2);
        return d.result();
    });
    EXPECT_FALSE(backoffice::run_manual_closing(cancelling, platform::clock().now()).has_value());
}

TEST(ProgramBoxes, FallToOkOrNoAndWithoutADisplayAreTracedAndAnsweredSo) {
    offscreen_app();
    EXPECT_FALSE(TsMessageBoxes::has_display());
    // For each button set, the answer given without a display matches the default button a display
    // would show: No where there is a No, otherwise OK.
    const struct {
        Buttons buttons;
        Answer answer;
        QMessageBox::StandardButtons shown;
        QMessageBox::StandardButton focused;  // the default button a display shows
    } cases[] = {
        {Buttons::kOk, Answer::kOk, QMessageBox::Ok, QMessageBox::Ok},
        {Buttons::kOkCancel, Answer::kOk, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok},
        {Buttons::kYesNo, Answer::kNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
        {Buttons::kYesNoCancel, Answer::kNo, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons));
        std::unique_ptr<QMessageBox> shown = make_message_box(nullptr, "STOP SYSTEM?", c.buttons);
        EXPECT_EQ(shown->text().toStdString(), "STOP SYSTEM?");
        EXPECT_EQ(shown->standardButtons(), c.shown);
        // button() gives the box's own push button for the standard one, so both sides are
        // pointers into the same box.
        EXPECT_EQ(shown->defaultButton(), shown->button(c.focused));

        // A new sink for each case, so that exactly one traced line is expected.
        RecordedTrace trace;
        TsMessageBoxes boxes(&trace);
        ::testing::internal::CaptureStderr();
        const Answer a = boxes.box(nullptr, "STOP SYSTEM?", c.buttons);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(a, c.answer);
        EXPECT_NE(err.find("STOP SYSTEM?\n"), std::string::npos) << err;
        EXPECT_EQ(trace.lines, std::vector<std::string>{"STOP SYSTEM?"});
    }
    // The trace log only takes the text while it is on.
    RecordedTrace off;
    off.on = false;
    TsMessageBoxes boxes(&off);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(boxes.box(nullptr, "Error: 32 opening C:\\Pos\\Cmn.Log", Buttons::kOk), Answer::kOk);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error: 32 opening C:\\Pos\\Cmn.Log"),
              std::string::npos);
    // Standard error still got the text; the sink that is off got none.
    EXPECT_TRUE(off.lines.empty());
}

}  // namespace batch_calendar_test
}  // namespace
}  // namespace pos::tswindow
