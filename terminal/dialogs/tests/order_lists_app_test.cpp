// The order list dialogs in the program put together as main puts it, on Qt's offscreen platform,
// with an engine of the test's own: orders written through the order log, the drive-up dialog
// with report 67 from a scripted file server and the order host simulator on the text-feed link,
// the open orders of a server with its names file, and the closed orders with the answer that
// the engine's recall takes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "terminal/dialogs/closed_orders_dlg.h"
#include "terminal/dialogs/drive_up_orders_dlg.h"
#include "terminal/dialogs/open_orders_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/dialogs_in_program.h"
#include "terminal/dialogs/tests/order_files_fixture.h"
#include "common/records/record_table.h"
#include "terminal/shell/document/tests/scripted_server.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {
namespace {
namespace order_lists_app {

using testing::process_until;
using testing::record;

// Runs the whole program with an engine scripted in a lambda, which writes orders, puts text on
// the bridge, requests a dialog and reads the answer with text_of. A DialogDriver handler works
// the dialog when it opens and must close it, or the engine's script would not go on. Where a
// report is needed, serve_main_link follows InitInstance, since it accepts the connection the
// terminal makes. The tests wait for app.closed() before they compare what the engine and the
// handlers collected.
std::string text_of(EngineBridge& b) {
    char text[400] = {};
    b.get_bridge_text(text, sizeof text - 1);
    return text;
}

class OrderListsInTheProgram : public testing::DialogsInTheProgram {
  protected:
    OrderListsInTheProgram() { platform::set_clock(&clock); }
    ~OrderListsInTheProgram() override {
        // The server's callback uses mutex, reports and asked, which are declared after server and
        // so would be destroyed before it. It is ended here, while they still exist and the clock
        // is still set.
        server.reset();
        platform::set_clock(nullptr);
    }

    // The terminal's main link, answered by a file server that writes the asked report on its
    // disk (this test's C:\Pos, which the terminal reaches as F:\pos).
    bool serve_main_link() {
        // Gives false if no connection is accepted within the wait, so that the test stops at its
        // ASSERT.
        platform::TcpSocket conn;
        if (!process_until([&] { return host.accept(&conn); })) return false;
        conn.set_blocking(true);
        server = std::make_unique<testing::ScriptedServer>(
            std::move(conn), [this](const frames::CTermMsg& m) { return answer(m); });
        return true;
    }
    void set_report(int number, const std::string& text) {
        // The same lock as in answer(), so a test can change a report while the server is running.
        std::lock_guard lock(mutex);
        reports[number] = text;
    }
    // Counts the requests for reports, so a test can wait for one that came after it changed a
    // report.
    int report_requests() {
        std::lock_guard lock(mutex);
        return asked;
    }
    // An order into table 6 as the engine keeps it (its lines, then its header), and request 507.
    static void write_order(EngineBridge& b, RecordTable& t, const std::vector<std::string>& order) {
        // Records are numbered from 1, the order's lines first and the header last. kOrder7 has
        // seven texts: six lines go to records 1 to 6, the header to record 7, and the request is
        // given 6, the number of lines without the header.
        int k = 1;
        for (std::size_t i = 1; i < order.size(); ++i) {
            // A copy of its own, because the table call takes a pointer to bytes that are not
            // const.
            std::string r = record(order[i]);
            access_record_table(t, kTableWrite, k++, 6, reinterpret_cast<std::uint8_t*>(r.data()));
        }
        std::string header = record(order[0]);
        access_record_table(t, kTableWrite, k, 6, reinterpret_cast<std::uint8_t*>(header.data()));
        b.bios_request(REQ_WRITE_ORDER_FILE, static_cast<std::uint16_t>(order.size() - 1), 0);
    }

    // Later on the same day than the three orders (19:42, 20:05 and 21:10). Its date also goes
    // into the report's file name.
    platform::FixedClock clock{platform::make_local_time(2026, 12, 15, 22, 0, 0)};
    std::unique_ptr<testing::ScriptedServer> server;
    std::mutex mutex;
    std::map<int, std::string> reports;
    int asked = 0;

  private:
    std::optional<std::vector<std::uint8_t>> answer(const frames::CTermMsg& m) {
        // Other messages are not answered here; nullopt leaves them to the scripted server.
        if (!testing::is_type1(m, 12)) return std::nullopt;
        std::lock_guard lock(mutex);
        // The report number is the first 16-bit word of the message's data, at byte 8.
        const int number = platform::get_u16(m.m_mesg + 8);
        ++asked;
        const std::tm local = platform::local_now();
        char name[32];
        // Named by the test clock's date, not the machine's: report 67 on 15 December is
        // C/Pos/RP671215.
        std::snprintf(name, sizeof name, "C/Pos/RP%02d%02d%02d", number, local.tm_mon + 1, local.tm_mday);
        auto it = reports.find(number);
        // A report that was not set still counts as asked and gets the reply, but no file is
        // written.
        if (it != reports.end()) site.write(name, it->second);
        return testing::short_reply();
    }
};

// Takes its lines by copy to pad them: 40 characters and CR LF, 42 bytes a line.
std::string report_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::string l : lines) {
        l.resize(40, ' ');
        text += l + "\r\n";
    }
    return text;
}

TEST_F(OrderListsInTheProgram, DriveUpShowsTheLanesOrdersAnswersATouchAndBumpsToTheOrderHost) {
    const auto ordersim = testsupport::built_path("tools/ordersim/ordersim");
    ASSERT_TRUE(std::filesystem::exists(ordersim)) << ordersim;
    // A port found free at run time, so the simulator does not depend on a fixed one.
    const std::uint16_t feed_port = testsupport::free_loopback_port();
    testsupport::SpawnedProgram host_program(2000);
    testsupport::SpawnOptions o;
    o.args = {"--port", std::to_string(feed_port)};
    o.output = site.path() / "ordersim.out";
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    ASSERT_TRUE(host_program.start(ordersim, o));
    auto host_output = [&] { return testsupport::read_file(site.path() / "ordersim.out"); };
    // The simulator must be listening before the program starts and connects to its port.
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return host_output().find("listening on port") != std::string::npos; }, 60000));
    ::setenv("POS_FEED_PORT", std::to_string(feed_port).c_str(), 1);
    // Of these four, 105 and 112 are expected on the first two buttons; the third button reads
    // "Waiting", so 7 and 250 take no place there.
    set_report(67, report_lines({"  7", "105", "112", "250"}));

    std::atomic<bool> orders_written{false};
    std::vector<std::string> answers;
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable& t) {
        write_order(b, t, testing::kOrder7);
        write_order(b, t, testing::kOrder8);
        write_order(b, t, testing::kOrder9);
        orders_written = true;
        for (int run = 0; run < 2; ++run) {
            // Old text put in before each request shows whether the dialog replaced it: the first
            // run must answer "105" and the second an empty text, not "OLD".
            b.put_bridge_text("OLD", 3);
            b.bios_request(REQ_DRIVE_UP_ORDERS_DIALOG, 1000, 0);
            answers.push_back(text_of(b));
        }
    }));
    testing::DialogDriver driver;
    int run = 0;
    std::vector<std::string> first_captions;
    std::string second_after_refresh;
    bool second_enabled = true;
    std::vector<std::string> list_after_bump;
    driver.when<CDriveUpOrdersDlg>("CDriveUpOrdersDlg", [&](CDriveUpOrdersDlg& d) {
        // The first opening is answered by touching 105, which closes the dialog. The second goes
        // on below, and the engine's loop makes exactly these two.
        if (run++ == 0) {
            for (int id : {1098, 1099, 1106}) first_captions.push_back(d.button(id)->GetCaption());
            testing::click(d.button(1098));
            return;
        }
        // The refresh every 3 seconds finds 112 alone.
        set_report(67, report_lines({"112"}));
        // The count is taken after the report is changed, so the wait needs a further request as
        // well as the new caption.
        const int before = report_requests();
        process_until([&] { return report_requests() > before && d.button(1098)->GetCaption() == "112"; });
        second_after_refresh = d.button(1099)->GetCaption();
        second_enabled = d.button(1099)->isEnabled();
        testing::click(d.button(1300));
        testing::save_screenshot(d, "program_drive_up_bump_view");
        testing::click(d.button(1002));
        // The bump took 001234 off, so the list starts with 001235. Below the two orders left
        // comes a row of 20 blanks, as wide as "ORD40008.ord 001235 ".
        for (int r = 0; r < 3; ++r) list_after_bump.push_back(d.list()->text(r, 0));
        testing::click(d.button(1110));
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4 127.0.0.1"));
    ASSERT_TRUE(serve_main_link());
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    ::unsetenv("POS_FEED_PORT");
    EXPECT_TRUE(orders_written);
    EXPECT_EQ(first_captions, (std::vector<std::string>{"105", "112", "Waiting"}));
    EXPECT_EQ(answers, (std::vector<std::string>{"105", ""}));
    EXPECT_EQ(second_after_refresh, "Waiting");
    EXPECT_FALSE(second_enabled);
    EXPECT_EQ(list_after_bump, (std::vector<std::string>{"ORD40008.ord 001235 ", "ORD40009.ord 001236 ",
                                                         std::string(20, ' ')}));
    const std::string bumped = "record: 0X001234!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!1111111111111111<";
    // Polled, because the simulator is a process of its own and its output reaches the file some
    // time after the touch.
    EXPECT_TRUE(testsupport::poll_for([&] { return host_output().find(bumped) != std::string::npos; }, 60000))
        << host_output();
}

TEST_F(OrderListsInTheProgram, OpenOrdersListTheServersOrdersWithTheirNamesAndADoubleClickOpensOne) {
    // Listed at 00:15 on the first of January: 23:30 on the 31st has been open 45 minutes.
    clock.set(platform::make_local_time(2027, 1, 1, 0, 15, 0));
    set_report(68,
               "001234 MARIA  1231 2330                3\r\n001235 MARIA  0101 0005               12\r\n");
    const std::string end = std::string(14, '\0') + "\r\n";
    // SMITH in the file must win over the request's JONES, 001235 is named by the request alone,
    // and 009999 is not in the report and must be gone from the file written anew.
    site.write("C/Report/Srvr1001.Opn", "001234SMITH   \r\n009999GONE    \r\n" + end);
    std::string request = "001234JONES   001235BROWN   ";
    request.resize(350, ' ');
    std::string chosen;
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
        // The names must be on the bridge before the request, as the dialog reads them from there.
        // The answer then comes back the same way.
        b.put_bridge_text(request.data(), request.size());
        b.bios_request(REQ_OPEN_ORDERS_DIALOG, 1001, 0);
        chosen = text_of(b);
    }));
    testing::DialogDriver driver;
    std::vector<std::string> rows;
    driver.when<COpenOrdersDlg>("COpenOrdersDlg", [&](COpenOrdersDlg& d) {
        // The rows are read before the double click, which closes the dialog. The "|" between the
        // cells keeps their blanks visible in the comparison.
        for (int r = 0; r < d.list()->count(); ++r) {
            std::string row;
            for (int c = 0; c < 6; ++c) row += d.list()->text(r, c) + "|";
            rows.push_back(row);
        }
        testing::save_screenshot(d, "program_open_orders");
        QWidget* viewport = d.list()->viewport();
        const QPoint at = d.list()->visualItemRect(d.list()->topLevelItem(0)).center();
        QMouseEvent e(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(serve_main_link());
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    EXPECT_EQ(rows, (std::vector<std::string>{"001234|SMITH   |MARIA | 23:30 12/31  | 00:45    | 3   |",
                                              "001235|BROWN   |MARIA | 00:05 01/01  | 00:10    |12   |"}));
    EXPECT_EQ(chosen, "001234");
    EXPECT_EQ(site.read("C/Report/Srvr1001.Opn"), "001234SMITH   \r\n001235BROWN   \r\n" + end);
}

TEST_F(OrderListsInTheProgram, ClosedOrdersListTheOrderFilesAndReOpenAnswersTheFileAndItsCode) {
    std::vector<std::string> card_order = testing::kOrder8;
    // The card line of kOrder8 with the whole card number. Both the listing and the stored order
    // file must show no more than the last four digits.
    card_order[3] = "    19421121526 04  0012351   90401 VISA     4111111111111111   16.05   16.05  6";
    std::string answer;
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable& t) {
        write_order(b, t, testing::kOrder7);
        write_order(b, t, card_order);
        write_order(b, t, testing::kOrder9);
        b.put_bridge_text("OLD TEXT", 8);
        b.bios_request(REQ_CLOSED_ORDERS_DIALOG, 0, 0);
        answer = text_of(b);
    }));
    testing::DialogDriver driver;
    std::vector<std::string> files;
    std::vector<std::string> shown;
    std::string listing;
    driver.when<CClosedOrdersDlg>("CClosedOrdersDlg", [&](CClosedOrdersDlg& d) {
        for (int r = 0; r < d.list()->count(); ++r) files.push_back(d.list()->text(r, 0));
        // DOWN, DOWN, UP: the second order both times.
        for (int id : {1296, 1296, 1295}) {
            testing::click(d.button(id));
            // The heading alone: CR LF, 45 characters from " Order" to the transaction number, and
            // CR LF make 49.
            shown.push_back(d.shown_text().substr(0, 49));
        }
        // Read while the dialog is open and 001235 is the order last shown, so the file holds that
        // order's listing.
        listing = site.read("C/Pos/OrderList.LST");
        testing::save_screenshot(d, "program_closed_orders");
        // Answers for the order on show, 001235, which is why the engine reads ORD40008.ord.
        testing::click(d.button(1305));
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4"));
    // The main link is not served here: the orders come from files the engine wrote on the site,
    // and no report is asked for.
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    // Each file listed by its order's number, date and time; the answer names the file.
    EXPECT_EQ(files, (std::vector<std::string>{"Order 001234 12/15/26 19:42", "Order 001235 12/15/26 20:05",
                                               "Order 001236 12/15/26 21:10"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"\r\n Order 001234 12/15/26 19:42 000017 Tr# 40007\r\n",
                                               "\r\n Order 001235 12/15/26 20:05 000018 Tr# 40008\r\n",
                                               "\r\n Order 001235 12/15/26 20:05 000018 Tr# 40008\r\n"}));
    // The listing as the order reads: the card with its last four digits.
    const std::string expected =
        "\r\n Order 001235 12/15/26 20:05 000018 Tr# 40008\r\n\r\n"
        "       PIZZA                       1.00    12.00\r\n"
        "       SODA                        2.00     3.00\r\n"
        "       VISA     xxxxxxxxxxxx1111   16.05   16.05\r\n"
        "                 Subtotal    15.00\r\n"
        "                     Tax      1.05\r\n"
        "                    Paid     16.05\r\n\r\n"
        "                   Change     0.00\r\n";
    EXPECT_EQ(listing, expected);
    EXPECT_EQ(site.read("C/Pos/ORD40008.ord").find("4111111111111111"), std::string::npos);
    EXPECT_EQ(answer, "ORD40008.ord02");
}

}  // namespace order_lists_app
}  // namespace
}  // namespace pos::shell
