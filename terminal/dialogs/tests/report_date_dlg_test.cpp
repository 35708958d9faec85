// The report date dialog run for the engine's request: what it opens with, what OK writes back,
// the current date and time by the program's clock, and Cancel.
#include "terminal/dialogs/report_date_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "platform/testsupport/pinned_clock.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"
#include "common/calendar/calendar.h"

namespace pos::shell {
namespace {

using testing::DialogDriver;

// The window only borrows the dialogs object. It is handed over once the members exist and taken
// back in the destructor's body, which runs before the members are destroyed, so the window is
// never left with a pointer to a dead object.
class ReportDateDlgTest : public testing::QtDispatcherTest {
  protected:
    ReportDateDlgTest() { window.set_terminal_dialogs(&dialogs); }
    ~ReportDateDlgTest() override { window.set_terminal_dialogs(nullptr); }

    // The boxes' texts: hours, AM/PM, minute tens, minute units.
    static std::vector<std::string> time_shown(const CReportDateDlg& d) {
        std::vector<std::string> texts;
        for (int id : {1084, 1087, 1085, 1086}) texts.push_back(d.box(id)->currentText().toStdString());
        return texts;
    }
    // Finds a button by its control id, not its caption, and gives null when the dialog has none
    // with that id.
    static QPushButton* button(CReportDateDlg& d, int id) {
        for (auto* b : d.findChildren<QPushButton*>()) {
            if (control_id(b) == id) return b;
        }
        return nullptr;
    }

    PelmoraDialogs dialogs{window};
    DialogDriver driver;
};

TEST_F(ReportDateDlgTest, TheDialogOpensOnTheProposedDateInTwelveHourTimeAndOkWritesItBack) {
    struct Case {
        const char* text;
        std::vector<std::string> shown;
        const char* title;
    };
    // The text is month, day, year, hour and minute in twelve digits, then the title. The hour box
    // shows the hour modulo 12, so noon and midnight are both "00" and AM/PM alone tells them
    // apart. With nothing after the digits, the digits themselves serve as the title; trailing
    // blanks in a title are kept.
    const Case cases[] = {
        {"070420051305Daily Report", {"01", "PM", "0", "5"}, "Daily Report"},
        {"070420051200", {"00", "PM", "0", "0"}, "070420051200"},
        {"070420050045Labour Graph", {"00", "AM", "4", "5"}, "Labour Graph"},
        {"123119992359Year End    ", {"11", "PM", "5", "9"}, "Year End    "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        std::string title;
        // Zero is no date that a case proposes, so a dialog that never opened fails the comparison
        // below.
        int month = 0, day = 0, year = 0;
        unsigned colour = 0;
        driver.when<CReportDateDlg>("CReportDateDlg", [&](CReportDateDlg& d) {
            shown = time_shown(d);
            title = d.title();
            month = d.calendar()->GetMonth();
            day = d.calendar()->GetDay();
            year = d.calendar()->GetYear();
            colour = d.calendar()->GetBackColor();
            testing::click(button(d, 1));
        });
        const PostedRequest r = run(REQ_DATE_TIME_DIALOG, 0, 0, c.text);
        EXPECT_EQ(shown, c.shown) << c.text;
        EXPECT_EQ(title, c.title) << c.text;
        const std::string date(c.text, 8);
        // Puts the calendar's three numbers back into the order of the text: 7, 4 and 2005 give
        // 7042005, which is also what "07042005" reads as once its leading zero is dropped.
        EXPECT_EQ(month * 1000000 + day * 10000 + year, std::stoi(date)) << c.text;
        EXPECT_EQ(colour, 0xC3FFFFu) << c.text;
        // OK hands back the twelve digits only; the title that came behind them is gone from the
        // answer.
        EXPECT_EQ(text_of(r), std::string(c.text, 12)) << c.text;
    }
}

TEST_F(ReportDateDlgTest, TheOperatorsDateAndTimeComeBackInTwentyFourHours) {
    // Pinned for the whole test, so that the two buttons that take the current time or date have
    // one known result.
    testsupport::PinnedClock clock_at(2024, 3, 1, 0, 10, 0);
    struct Case {
        const char* what;
        std::function<void(CReportDateDlg&)> operator_does;
        std::vector<std::string> shown;  // after the operator's work
        const char* answer;
    };
    // Each button changes its own half: the time button keeps 4 July 2005, and the date button
    // keeps 13:05, shown as 01 PM and written back as 13.
    const Case cases[] = {
        {"Set Current Time at 00:10",
         [](CReportDateDlg& d) { testing::click(button(d, 1090)); },
         {"00", "AM", "1", "0"},
         "070420050010"},
        {"Set Current Date on 1 March 2024",
         [](CReportDateDlg& d) { testing::click(button(d, 1089)); },
         {"01", "PM", "0", "5"},
         "030120241305"},
        {"11 AM, 30 minutes, the 20th picked",
         [](CReportDateDlg& d) {
             // The boxes list their values from 0, so here an index is the value itself: 11 for
             // the hour, 0 for AM, 3 for the minute tens. Only the day is changed in the calendar,
             // hence July 2005 stays in the answer.
             d.box(1084)->setCurrentIndex(11);
             d.box(1087)->setCurrentIndex(0);
             d.box(1085)->setCurrentIndex(3);
             d.box(1086)->setCurrentIndex(0);
             d.calendar()->SetDay(20);
         },
         {"11", "AM", "3", "0"},
         "072020051130"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        driver.when<CReportDateDlg>("CReportDateDlg", [&](CReportDateDlg& d) {
            c.operator_does(d);
            shown = time_shown(d);
            testing::save_screenshot(d, "report_date_dialog");
            testing::key(&d, Qt::Key_Return);
        });
        const PostedRequest r = run(REQ_DATE_TIME_DIALOG, 0, 0, "070420051305Daily Report");
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(text_of(r), c.answer) << c.what;
    }
}

TEST_F(ReportDateDlgTest, CancelOrEscapeLeavesTheRequestTextAsItCame) {
    testsupport::PinnedClock clock_at(2024, 3, 1, 0, 10, 0);
    // Zero is no key here but stands for a click on Cancel; the other round sends Escape.
    for (int k : {0, static_cast<int>(Qt::Key_Escape)}) {
        driver.when<CReportDateDlg>("CReportDateDlg", [&](CReportDateDlg& d) {
            // Both halves are changed before leaving, so an unchanged text shows that the edits
            // were dropped. It also comes back whole, title included, where OK would have cut it
            // to twelve digits.
            testing::click(button(d, 1090));
            testing::click(button(d, 1089));
            if (k == 0) {
                testing::click(button(d, 2));
            } else {
                testing::key(&d, k);
            }
        });
        const PostedRequest r = run(REQ_DATE_TIME_DIALOG, 0, 0, "070420051305Daily Report");
        EXPECT_EQ(text_of(r), "070420051305Daily Report") << k;
    }
    EXPECT_EQ(driver.seen, std::vector<std::string>(2, "CReportDateDlg"));
}

}  // namespace
}  // namespace pos::shell
