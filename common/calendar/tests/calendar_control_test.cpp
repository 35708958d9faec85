// The calendar control on Qt's offscreen platform: the business day's round trip through it, a
// day picked in another month, and the dates it refuses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <cstdlib>
#include <filesystem>

#include "platform/testsupport/pinned_clock.h"
#include "common/calendar/business_day.h"
#include "common/calendar/calendar.h"

namespace pos::calendar {
namespace {

QApplication& application() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "calendar_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

void save_screenshot(QWidget& w, const char* name) {
    const char* build = std::getenv("POS_TEST_BINARY_DIR");
    const std::filesystem::path dir =
        std::filesystem::path(build && *build ? build : ".") / "test-artifacts" / "screenshots";
    std::filesystem::create_directories(dir);
    QApplication::processEvents();
    const std::filesystem::path file = dir / (std::string(name) + ".png");
    EXPECT_TRUE(w.grab().save(QString::fromStdString(file.string()), "PNG")) << file;
}

// What the operator's arrow key does on the calendar's grid of days.
void press_on_grid(CCalendar& c, int key) {
    auto* grid = c.findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
}

class CalendarControlTest : public ::testing::Test {
  protected:
    CalendarControlTest() { application(); }
    testsupport::PinnedClock pinned{2024, 1, 31, 10, 0, 0};
};

TEST_F(CalendarControlTest, TheBusinessDayGoesOnTheControlAndComesBackAsTheOperatorLeftIt) {
    CCalendar control;
    control.resize(360, 240);
    control.show();
    EXPECT_EQ(control.date(), (CalendarDate{2024, 1, 31}));
    control.SetBackColor(0x0000FF);

    // From 31 January the year, month and day go on in that order: February cuts the day first.
    BusinessDayDate date;
    date.year = 2024;
    date.month = 2;
    date.day = 29;
    date.ShowOn(control);
    EXPECT_EQ(control.GetBackColor(), kWhite);
    EXPECT_EQ(control.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(control.date(), (CalendarDate{2024, 2, 29}));
    EXPECT_EQ(control.yearShown(), 2024);
    EXPECT_EQ(control.monthShown(), 2);
    save_screenshot(control, "calendar_business_day");

    // Confirmed as it is, the same date comes back.
    BusinessDayDate back;
    back.TakeFrom(control);
    EXPECT_EQ(back.date(), (CalendarDate{2024, 2, 29}));

    // The operator moves on from the last day of the year: the next year's first day comes back.
    date.year = 2005;
    date.month = 12;
    date.day = 31;
    date.ShowOn(control);
    press_on_grid(control, Qt::Key_Right);
    back.TakeFrom(control);
    EXPECT_EQ(back.date(), (CalendarDate{2006, 1, 1}));
    EXPECT_EQ(control.monthShown(), 1);
    EXPECT_EQ(date.date(), (CalendarDate{2005, 12, 31}));
}

TEST_F(CalendarControlTest, RefusesDatesTheShownMonthOrTheRangeDoesNotHave) {
    CCalendar control;
    control.SetYear(2005);
    control.SetMonth(4);
    control.SetDay(30);
    control.SetDay(31);
    control.SetMonth(13);
    control.SetYear(1899);
    control.SetYear(2101);
    EXPECT_EQ(control.date(), (CalendarDate{2005, 4, 30}));
    control.NextDay();
    EXPECT_EQ(control.date(), (CalendarDate{2005, 5, 1}));
    control.PreviousMonth();
    control.NextWeek();
    EXPECT_EQ(control.date(), (CalendarDate{2005, 4, 8}));
    control.NextYear();
    control.PreviousDay();
    EXPECT_EQ(control.date(), (CalendarDate{2006, 4, 7}));
    control.Today();
    EXPECT_EQ(control.date(), (CalendarDate{2024, 1, 31}));
}

}  // namespace
}  // namespace pos::calendar
