// The debit card form in the program as terminal 5 of the demo site, asked for by an engine of the
// test's own over the bridge, with the real servers (TKV_TS and the TKV_FS it starts), the credit
// simulator as the site's credit program and the device simulator's PIN pad on the port the
// tender names (COM5): the card swiped on the form, money back on its keypad, the PIN typed on the
// pad, the credit program's approval, and the tender line handed back to the engine; the record is
// left without card data and the full card number is in no server or simulator line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "platform/byte_order.h"
#include "terminal/dialogs/debit_card_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/program_servers.h"
#include "common/ui/btn_enh.h"
#include "tools/devicesim/device_site.h"

namespace pos::shell {
namespace {

using testing::process_until;

namespace debit_app {

constexpr char kKey[] = "21005                 ";
constexpr char kSwipe[] = ";4111111111111111=2512101?";

// The engine's debit tender record: the check line with the sale of 12.34, no gratuity number,
// the pad on COM5.
std::string tender() {
    std::string t(138, ' ');
    t.replace(0, 3, "1 1");
    t.replace(20, 6, "000123");
    t.replace(61, 8, "    0.00");
    t.replace(69, 8, "   12.34");
    t.replace(90, 4, "0042");
    t.replace(128, 10, "0000000005");
    return t;
}

void type_swipe(QLineEdit* e, const std::string& text) {
    e->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    for (char c : text) testing::key(e, Qt::Key_unknown, Qt::NoModifier, QString(QChar::fromLatin1(c)));
    testing::key(e, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
}

}  // namespace debit_app

class DebitCardInTheProgram : public testing::CreditSiteInTheProgram {
  protected:
    testing::DialogDriver driver;
};

TEST_F(DebitCardInTheProgram, ASwipedDebitCardWithMoneyBackIsApprovedAndTheTenderLineGoesBackToTheEngine) {
    ASSERT_TRUE(connect_link(4)) << console();
    tools::DeviceSite sim(tools::DeviceWiring{"", "COM5", "", "", ""});
    std::ostringstream sim_out;
    ASSERT_TRUE(sim.start(sim_out)) << sim.error();

    // The customer types the PIN once the pad shows the debit request and the test has seen the
    // form asking for it: a PIN typed before that would end the question before the form's
    // timer could look at it.
    std::atomic<bool> stop{false};
    std::atomic<bool> pin_asked_seen{false};
    std::thread customer([&] {
        while (!stop.load()) {
            if (pin_asked_seen.load() &&
                sim.pad()->received().find(std::string("704111111111111111\x1C") + "D   17.34") !=
                    std::string::npos) {
                std::ostringstream out;
                sim.command("pin 2468", out);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    std::string shown_track;
    std::string shown_money_back;
    std::string busy_message;
    driver.when<CDebitCardDlg>("CDebitCardDlg", [&](CDebitCardDlg& d) {
        QApplication::processEvents();
        debit_app::type_swipe(d.edit(CDebitCardDlg::kSwipeId), debit_app::kSwipe);
        for (int id : {CDebitCardDlg::digit_id(5), CDebitCardDlg::digit_id(0), CDebitCardDlg::digit_id(0)}) {
            testing::click(d.button(id));
            QApplication::processEvents();
        }
        shown_track = d.edit(CDebitCardDlg::kTrackId)->text().toStdString();
        shown_money_back = d.edit(CDebitCardDlg::kMoneyBackId)->text().toStdString();
        testing::save_screenshot(d, "program_debit_card");
        // The form while the customer is asked for the PIN (its waits keep it painted).
        QTimer busy;
        QObject::connect(&busy, &QTimer::timeout, [&] {
            if (d.message() != "Customer ENTER PIN") return;
            busy_message = d.message();
            testing::save_screenshot(d, "program_debit_card_pin");
            busy.stop();
            pin_asked_seen = true;
        });
        busy.start(20);
        testing::click(d.button(CDebitCardDlg::kPostId));
    });

    testing::EngineAsks engine({.request = REQ_DEBIT_CARD_DIALOG, .input = debit_app::tender()});
    CPelmoraApp app(program(engine.entry()));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 5"));
    ASSERT_TRUE(process_until([&] { return engine.done(); }));
    stop = true;
    customer.join();
    ASSERT_TRUE(process_until([&] { return app.closed(); }));

    EXPECT_EQ(shown_track, "************1111");
    EXPECT_EQ(shown_money_back, "5.00");
    EXPECT_EQ(busy_message, "Customer ENTER PIN");
    EXPECT_EQ(engine.result(), 0);  // the outcome travels in the buffer alone
    const std::string line = engine.answer();
    ASSERT_EQ(line.size(), 200u);
    EXPECT_EQ(line.substr(0, 45), debit_app::tender().substr(0, 45));
    EXPECT_EQ(line.substr(45, 16), "4111111111111111");
    EXPECT_EQ(line.substr(61, 8), "    0.00");
    // The demo's debit rule approves 333333 with "DB" 00003333 and a fee of 0.50: the total is
    // 12.34 + 5.00 money back + 0.50.
    EXPECT_EQ(line.substr(69, 8), "   17.84");
    EXPECT_EQ(line.substr(81, 7), "1333333");
    EXPECT_EQ(line.substr(88, 2), "22");
    EXPECT_EQ(line.substr(102, 4), "1225");
    EXPECT_EQ(line.substr(107, 1), "2");
    EXPECT_EQ(line.substr(128, 8), "    0.50");
    EXPECT_EQ(line.substr(144, 8), "    5.00");
    EXPECT_EQ(line.substr(152, 8), "00003333");
    EXPECT_EQ(line.substr(168), std::string(32, '\0'));
    EXPECT_TRUE(boxes.texts.empty());

    // The answer taken, the record holds no card data; the pad heard the request and went off line.
    const std::string stored = stored_record(debit_app::kKey);
    ASSERT_GE(stored.size(), 258u);
    EXPECT_EQ(stored.substr(0, 22), debit_app::kKey);
    EXPECT_EQ(platform::get_u16(reinterpret_cast<const std::uint8_t*>(stored.data()) + 22), 0);
    EXPECT_EQ(stored.substr(25, 231), std::string(231, ' '));
    EXPECT_EQ(sim.pad()->display(), "----OFF LINE----");
    sim.look(sim_out);
    for (const std::string& trace : {console(), sim_out.str()})
        EXPECT_EQ(trace.find("4111111111111111"), std::string::npos) << trace;
}

}  // namespace
}  // namespace pos::shell
