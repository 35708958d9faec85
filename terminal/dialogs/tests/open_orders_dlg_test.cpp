// The open orders dialog over a file server on the main link: one server's orders from report 68
// with their names, start and open times, the server's names file written anew, and the order
// number answered by a double click.
#include "terminal/dialogs/open_orders_dlg.h"

#include <gtest/gtest.h>


#include <QPushButton>
#include <QTreeWidget>

#include "terminal/dialogs/tests/order_lists_fixture.h"
#include "common/ui/control_ids.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {
namespace {
namespace open_orders_test {

// Opens the open orders dialog against a scripted file server and checks the rows, the names file
// it rewrites and the text it leaves in the bridge buffer. A test sets report 68 and the clock
// first, because open() asks the server during OnInitDialog and the list is filled from what comes
// back. Request and answer share one buffer: open() puts the 350-character request in, and
// answer() reads what the dialog left there. The finished signal stores the closing code in
// result.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The engine's request: 25 entries of order number and name.
std::string request(const std::vector<std::string>& entries) {
    // An entry is six digits and an eight-character name, so "001234JONES" (11 characters) gains
    // three blanks and the next entry starts at 14. 25 entries of 14 make the 350; resize would
    // cut off a 26th.
    std::string text;
    for (const std::string& e : entries) text += padded(e, 14);
    return padded(text, 350);
}

// 14 zero bytes and CR LF make 16 bytes, the length of an order's record in the names file (6 + 8
// + 2). The count constructor keeps the zeros, which a plain literal would end at.
const std::string kEnd = std::string(14, '\0') + "\r\n";

class OpenOrdersDlgTest : public testing::OrderListsTest {
  protected:
    OpenOrdersDlgTest() {
        // Listed at 00:15 on the first of January.
        set_time(2027, 1, 1, 0, 15);
        // Order number, server name, start as MMDD and HHMM, then the transaction count. 001237 is
        // neither in the names file nor in the request, so its name must come out blank.
        set_report(68,
                   "001234 MARIA  1231 2330                3\r\n"
                   "001235 MARIA  0101 0005               12\r\n"
                   "001236 MARIA  1228 1800                1\r\n"
                   "001237 MARIA  1220 1100              105\r\n");
        // One record for each way a name is chosen: 001234 has a name here that beats the
        // request's JONES, "~01235" matches no listed number so BROWN comes from the request,
        // 009999 is not in the report and is dropped, and 001236 is blank here so GARCIA is taken.
        site.write("C/Report/Srvr1001.Opn",
                   "001234SMITH   \r\n~01235KIM     \r\n009999OLDORDER\r\n"
                   "001236        \r\n" +
                       kEnd);
    }

    // Puts the request in anew each time, since an earlier dialog's answer may have replaced it. A
    // test passes with_link to run the dialog over another link than the served one.
    std::unique_ptr<COpenOrdersDlg> open(int server = 1001, CTSock* with_link = nullptr) {
        buffer.put(kRequest.data(), kRequest.size());
        auto d = std::make_unique<COpenOrdersDlg>(
            nullptr, buffer, OpenOrdersSite{{with_link ? with_link : &link, true}, "FSERVER"});
        QObject::connect(d.get(), &QDialog::finished, [this](int r) { result = r; });
        d->OnInitDialog(kRequest, server, 1);
        d->show();
        return d;
    }
    static std::vector<std::string> row(const COpenOrdersDlg& d, int r) {
        std::vector<std::string> cells;
        for (int c = 0; c < 6; ++c) cells.push_back(d.list()->text(r, c));
        return cells;
    }
    // Cut at text_length(), so a six-digit answer compares as six characters although the buffer
    // held 350 before.
    std::string answer() const {
        const auto b = buffer.bytes();
        return std::string(reinterpret_cast<const char*>(b.data()), buffer.text_length());
    }
    // Sends the event to the viewport, where an item view takes its mouse input, and
    // synchronously, so the answer can be read on the next line. Row -1 means a point 4 pixels
    // above the bottom edge, which in an empty list lies on no row.
    static void double_click(COpenOrdersDlg& d, int r) {
        QWidget* viewport = d.list()->viewport();
        const QPoint at = r >= 0 ? d.list()->visualItemRect(d.list()->topLevelItem(r)).center()
                                 : QPoint(viewport->width() / 2, viewport->height() - 4);
        QMouseEvent e(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }

    const std::string kRequest = request({"001234JONES", "001235BROWN", "001236GARCIA"});
    BridgeText buffer;
    int result = -1;
};

TEST_F(OpenOrdersDlgTest, TheServersOrdersShowWithNamesStartAndTimeOpen) {
    // A file already there under the report's name for this day: 68, then 0101 for the first of
    // January. Its text must not reach the list.
    site.write("C/report/RP680101", "left over");
    auto d = open();
    EXPECT_EQ(d->windowTitle().toStdString(), "List OPEN Orders by Server");
    const std::vector<std::string> captions = {"Order #",          "Customer ",   "SrvName",
                                               "Start Time      ", "Time Open  ", "# Trans"};
    ASSERT_EQ(d->list()->columnCount(), 6);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(d->list()->headerItem()->text(c).toStdString(), captions[static_cast<std::size_t>(c)]);
    // Report and server as 16-bit numbers, low byte first: 0x0044 is 68 and 0x03E9 is 1001.
    const std::vector<std::vector<std::uint8_t>> asked = {{0x44, 0x00, 0xE9, 0x03}};
    EXPECT_EQ(service_requests(), asked);
    ASSERT_EQ(d->list()->count(), 4);
    // 18:00 on 12/28 to 00:15 on 01/01 is 4 days less 17:45, so 78:15. 11:00 on 12/20 is 12 days
    // back, counted as 10: 240:00 less 10:45 gives 229:15. The count column keeps two digits, so
    // 105 shows as 05.
    const std::vector<std::vector<std::string>> rows = {
        {"001234", "SMITH   ", "MARIA ", " 23:30 12/31  ", " 00:45    ", " 3   "},
        {"001235", "BROWN   ", "MARIA ", " 00:05 01/01  ", " 00:10    ", "12   "},
        {"001236", "GARCIA  ", "MARIA ", " 18:00 12/28  ", " 78:15    ", " 1   "},
        {"001237", "        ", "MARIA ", " 11:00 12/20  ", "229:15    ", "05   "},
    };
    for (int r = 0; r < 4; ++r) EXPECT_EQ(row(*d, r), rows[static_cast<std::size_t>(r)]) << r;
    // The names file holds the listed orders and the end record; the order no longer open is gone.
    EXPECT_EQ(site.read("C/Report/Srvr1001.Opn"),
              "001234SMITH   \r\n001235BROWN   \r\n001236GARCIA  \r\n001237        \r\n" + kEnd);
    EXPECT_FALSE(std::filesystem::exists(site.path() / "C/report/RP680101"));
    EXPECT_FALSE(std::filesystem::exists(site.path() / server_file(68)));
    ASSERT_NE(find_control<QPushButton>(d.get(), 1), nullptr);
    testing::save_screenshot(*d, "open_orders");
}

// Days from the real dates (a start date after today is last year's), at most 10, then the
// difference of the times of day.
TEST_F(OpenOrdersDlgTest, TheTimeOpenCountsRealDaysAtMostTen) {
    // 28 February 23:30 to 1 March 00:15 is one day in 2027 (24:00 less 23:15 is 00:45) but two in
    // the leap year 2028 (24:45). 16 March seen from 15 March is last year's, so the limit of 10
    // days applies: 240:00 less one hour is 239:00.
    const struct {
        int start_month, start_day, start_hour, start_minute;
        int year, month, day, hour, minute;
        const char* shown;
    } cases[] = {
        {3, 14, 23, 30, 2027, 3, 15, 0, 15, " 00:45"},  {12, 31, 23, 30, 2027, 1, 1, 0, 15, " 00:45"},
        {12, 15, 9, 5, 2026, 12, 15, 11, 50, " 02:45"}, {2, 28, 23, 30, 2027, 3, 1, 0, 15, " 00:45"},
        {2, 28, 23, 30, 2028, 3, 1, 0, 15, " 24:45"},   {12, 5, 8, 0, 2026, 12, 15, 9, 30, "241:30"},
        {12, 1, 8, 0, 2026, 12, 15, 9, 30, "241:30"},   {3, 16, 10, 0, 2027, 3, 15, 9, 0, "239:00"},
    };
    for (const auto& c : cases) {
        // Zeroed first, as only five fields are set; tm counts years from 1900 and months from 0.
        std::tm now{};
        now.tm_year = c.year - 1900;
        now.tm_mon = c.month - 1;
        now.tm_mday = c.day;
        now.tm_hour = c.hour;
        now.tm_min = c.minute;
        EXPECT_EQ(time_open_text(minutes_open(c.start_month, c.start_day, c.start_hour, c.start_minute, now)),
                  c.shown)
            << c.start_month << "/" << c.start_day << " at " << c.year << "-" << c.month << "-" << c.day;
    }
    // In the list over the end of February too.
    set_time(2027, 3, 1, 0, 15);
    set_report(68, "001234 MARIA  0228 2330                3\r\n");
    auto d = open();
    EXPECT_EQ(d->list()->text(0, 4), " 00:45    ");
}

TEST_F(OpenOrdersDlgTest, ADoubleClickAnswersTheOrderNumberAndOkAnswersNothing) {
    auto d = open();
    double_click(*d, 1);
    EXPECT_EQ(answer(), "001235");
    EXPECT_EQ(result, 2);

    // The report has the number at the left of its field; the answer has it at the right of six
    // places.
    set_report(68, "1234   MARIA  0101 0005               12\r\n");
    d = open();
    double_click(*d, 0);
    EXPECT_EQ(answer(), "  1234");

    // Ok with no row touched leaves the request in the buffer as it was put there.
    d = open();
    testing::click(find_control<QPushButton>(d.get(), 1));
    EXPECT_EQ(answer(), kRequest);
}

// A finger touches a row and then OK: the row's order is the answer, as with a double click.
TEST_F(OpenOrdersDlgTest, ARowTouchedThenOkAnswersItsOrderNumber) {
    // A later row as well as the first, so that an Ok which took the first row regardless would
    // fail.
    for (int r : {0, 2}) {
        SCOPED_TRACE(r);
        auto d = open();
        QWidget* viewport = d->list()->viewport();
        const QPoint at = d->list()->visualItemRect(d->list()->topLevelItem(r)).center();
        testing::click(viewport, at);
        testing::click(find_control<QPushButton>(d.get(), 1));
        EXPECT_EQ(answer(), r == 0 ? "001234" : "001236");
        EXPECT_EQ(result, 2);
    }
}

TEST_F(OpenOrdersDlgTest, WithoutAReportTheListIsEmptyAndTheNamesFileStays) {
    const std::string names = site.read("C/Report/Srvr1001.Opn");
    // A link that was never connected, so no report can be asked for. Further down the link works
    // but the server has no report to write; the list is empty in both cases.
    CTSock no_link;
    auto d = open(1001, &no_link);
    EXPECT_EQ(d->list()->count(), 0);
    drop_report(68);
    d = open();
    EXPECT_EQ(d->list()->count(), 0);
    EXPECT_EQ(site.read("C/Report/Srvr1001.Opn"), names);
    // A double click on the empty list answers six blanks.
    double_click(*d, -1);
    EXPECT_EQ(answer(), "      ");
}

TEST_F(OpenOrdersDlgTest, WithoutANamesFileTheRequestsNamesShowAndTheFileIsMade) {
    std::filesystem::remove(site.path() / "C/Report/Srvr1001.Opn");
    auto d = open();
    EXPECT_EQ(d->list()->text(0, 1), "JONES   ");
    EXPECT_EQ(site.read("C/Report/Srvr1001.Opn"),
              "001234JONES   \r\n001235BROWN   \r\n001236GARCIA  \r\n001237        \r\n" + kEnd);
    // A server number in four places.
    set_report(68, "000777 MARIA  0101 0005               12\r\n");
    d = open(12);
    EXPECT_EQ(service_requests().back(), (std::vector<std::uint8_t>{0x44, 0x00, 0x0C, 0x00}));
    // The number is filled with blanks on the left to four places in the file name. 000777 is not
    // in the request either, so its name is blank.
    EXPECT_EQ(site.read("C/Report/Srvr  12.Opn"), "000777        \r\n" + kEnd);
}

TEST_F(OpenOrdersDlgTest, AtMostAHundredOrdersAreListedAndKeptInTheNamesFile) {
    // One order more than the list takes; 000101 must appear neither in the list nor in the file.
    std::string lines;
    for (int n = 1; n <= 101; ++n) {
        char line[64];
        std::snprintf(line, sizeof line, "%06d MARIA  0101 0005               12\r\n", n);
        lines += line;
    }
    set_report(68, lines);
    auto d = open();
    EXPECT_EQ(d->list()->count(), 100);
    EXPECT_EQ(d->list()->text(99, 0), "000100");
    const std::string names = site.read("C/Report/Srvr1001.Opn");
    // 100 orders and the end record, 101 records of 16 bytes. The 100th order starts at 99 * 16 =
    // 1584 and the end record follows it directly.
    ASSERT_EQ(names.size(), 1616u);
    EXPECT_EQ(names.substr(99 * 16), "000100        \r\n" + kEnd);
}

}  // namespace open_orders_test
}  // namespace
}  // namespace pos::shell
