// Card sales one after another in one run of the program, as terminal 4 of the demo site with the
// real servers (TKV_TS and the TKV_FS it starts) and the credit simulator as the site's credit
// program: an engine of the test's own asks for the credit card form once a sale, the card is
// swiped into each form, and each form must end on the credit program's answer with the tender
// line approved; the terminal's record is left clear after the last. A form that keeps asking for
// the card, or never posts the swipe, stops the sales where it stands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/dialogs/credit_card_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/program_servers.h"

namespace pos::shell {
namespace {

using testing::process_until;

constexpr char kKey[] = "21004                 ";
constexpr char kSwipe[] = ";4111111111111111=2512101?";
constexpr int kSales = 6;

// The engine's tender line of sale k: order 000101 + k, CLASSIC's 8.95 and its tax, 9.69.
std::string tender_line(int k) {
    std::string line(150, ' ');
    auto put = [&line](std::size_t at, const std::string& text) { line.replace(at, text.size(), text); };
    char order[16];
    std::snprintf(order, sizeof order, "%06d", 101 + k);
    put(0, "1200 CARD");
    put(20, order);
    put(69, "    9.69");
    put(90, "CRED");
    put(98, "0000");
    put(128, "0100000000");
    return line + '\0';
}

// The engine: one credit card form a sale, its answer kept.
class SalesInARow {
  public:
    EngineEntry entry() {
        return [this](EngineBridge& b, RecordTable&) {
            for (int k = 0; k < kSales; ++k) {
                const std::string input = tender_line(k);
                b.put_bridge_text(input.data(), input.size());
                b.bios_request(REQ_CREDIT_CARD_DIALOG, 0, 0);
                std::string answer(300, '\0');
                b.get_bridge_text(answer.data(), answer.size());
                std::lock_guard lock(mutex_);
                answers_.push_back(answer);
            }
            done_ = true;
        };
    }
    bool done() const { return done_; }
    std::vector<std::string> answers() const {
        std::lock_guard lock(mutex_);
        return answers_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> answers_;
    std::atomic<bool> done_{false};
};

class CreditCardSalesInARow : public testing::CreditSiteInTheProgram {
  protected:
    testing::DialogDriver driver;
};

TEST_F(CreditCardSalesInARow, EachFormEndsOnTheCreditProgramsAnswer) {
    SalesInARow engine;
    CPelmoraApp app(program(engine.entry()));
    int forms = 0;
    std::vector<std::string> stuck;
    driver.when<CCreditCardDlg>("CCreditCardDlg", [&](CCreditCardDlg& d) {
        ++forms;
        ASSERT_TRUE(process_until([&] { return d.isActiveWindow(); }));
        QLineEdit* entry = d.edit(1623);
        entry->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        for (char c : std::string(kSwipe))
            testing::key(entry, Qt::Key_unknown, Qt::NoModifier, QString(QChar::fromLatin1(c)));
        testing::key(entry, Qt::Key_Return);
        // The real clock: 2 seconds after the write, then a poll a second.
        if (!process_until([&] { return d.isHidden(); })) {
            stuck.push_back("form " + std::to_string(forms) + ": " + d.message());
            testing::click(d.button(1156));  // Exit
        }
    });
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4 127.0.0.1"));
    ASSERT_TRUE(process_until([&] { return engine.done(); })) << console();
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
    EXPECT_EQ(stuck, std::vector<std::string>{}) << console();
    EXPECT_EQ(forms, kSales);

    const std::vector<std::string> answers = engine.answers();
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(kSales));
    for (int k = 0; k < kSales; ++k) {
        SCOPED_TRACE("sale " + std::to_string(k + 1));
        const std::string& a = answers[static_cast<std::size_t>(k)];
        EXPECT_EQ(a.substr(20, 6), tender_line(k).substr(20, 6));
        EXPECT_EQ(a.substr(45, 16), "4111111111111111");
        EXPECT_EQ(a.substr(69, 8), "    9.69");
        EXPECT_EQ(a.substr(82, 6), "123456");
    }
    // The credit program approved each sale once.
    const std::string out = console();
    std::size_t approvals = 0;
    const std::string approved = "terminal 4 card xxxxxxxxxxxx1111 9.69: approved 123456";
    for (std::size_t at = out.find(approved); at != std::string::npos; at = out.find(approved, at + 1))
        ++approvals;
    EXPECT_EQ(approvals, static_cast<std::size_t>(kSales)) << out;

    // The last answer taken, the record is back at status 0 and blank from 25.
    ASSERT_TRUE(connect_link(4)) << out;
    const std::string stored = stored_record(kKey);
    ASSERT_GE(stored.size(), 258u);
    EXPECT_EQ(platform::get_u16(reinterpret_cast<const std::uint8_t*>(stored.data()) + 22), 0);
    EXPECT_EQ(stored.substr(25, 231), std::string(231, ' '));
}

}  // namespace
}  // namespace pos::shell
