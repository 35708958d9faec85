// The loyalty account panel in the program's own window, asked for by an engine of the test's own
// over the bridge, with a loyalty host of the test's own on the loopback and the receipt printer on
// a pseudo-terminal: the account shown, funds added and accepted, a new customer entered (the host
// hears of it before the engine gets its byte), and the card's status printed from the server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/serial_names.h"
#include "platform/socket.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/pty_pair.h"
#include "terminal/dialogs/loyalty_card_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/dialogs_in_program.h"
#include "common/records/record_table.h"
#include "common/ui/btn_enh.h"
#include "terminal/shell/window/report_list_ctrl.h"

namespace pos::shell {
namespace {
namespace loyalty_app {

using testing::process_until;

const std::string kKnown =
    std::string("A0000001 10:15:00       12345  BARTHOLOMEWSSONJONATHAN      $12345.67") +
    "|100010501|100021202|100030710  e";
const std::string kNotOnFile = "A0000001 10:15:00       77777  No customer on file          $    0.00";

// The loyalty host: takes each text a terminal sends and answers with a short acknowledgement.
class LoopbackLoyaltyHost {
  public:
    LoopbackLoyaltyHost() : port(testsupport::free_loopback_port()) {
        EXPECT_TRUE(listener_.listen(port, 5, "127.0.0.1"));
        listener_.set_blocking(false);
        thread_ = std::thread([this] { run(); });
    }
    ~LoopbackLoyaltyHost() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::string> texts() {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    bool connected() const { return connected_; }

    std::uint16_t port;

  private:
    void run() {
        platform::TcpSocket link;
        while (!stop_ && !listener_.accept(&link)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (stop_) return;
        connected_ = true;
        link.set_blocking(false);
        while (!stop_) {
            bool readable = false, writable = false;
            if (!link.wait(&readable, &writable, 20) || !readable) continue;
            char data[512];
            const long n = link.recv(data, sizeof data);
            if (n <= 0) {
                if (n == 0) return;
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                texts_.emplace_back(data, static_cast<std::size_t>(n));
            }
            const std::string ack = "ACK " + std::string(data, 8) + std::string(16, ' ');
            link.send_all(ack.data(), ack.size());
        }
    }

    platform::TcpSocket listener_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

class LoyaltyInTheProgram : public testing::DialogsInTheProgram {
  protected:
    LoyaltyInTheProgram() {
        platform::set_clock(&clock);
        ::setenv("POS_LOYALTY_PORT", std::to_string(loyalty.port).c_str(), 1);
        // Terminal 4's receipt printer on COM3.
        EXPECT_TRUE(printer.ok()) << printer.error();
        EXPECT_TRUE(
            platform::Registry::machine().write_string(platform::kPortsKey, "COM3", printer.slave_path()));
        definitions.assign(100, std::string(128, ' '));
        definitions[0].replace(3, 2, "05").replace(20, 24, "BUY ONE GET ONE FREE    ");
        definitions[40].replace(3, 2, "05").replace(20, 24, "HALF PRICE SECOND ITEM  ");
        definitions[98].replace(3, 2, "07").replace(20, 24, "FREE WITH PURCHASE      ");
    }
    ~LoyaltyInTheProgram() override {
        ::unsetenv("POS_LOYALTY_PORT");
        platform::set_clock(nullptr);
    }

    void wire(CPelmoraApp& app) {
        dialogs->set_loyalty_sources(
            [&app] { return app.shell().bridge_state().print_printer(); },
            [this](int n, void* record) {
                if (n < 1 || n > 100) return false;
                std::memcpy(record, definitions[static_cast<std::size_t>(n - 1)].data(), 128);
                return true;
            });
    }

    // The engine's part of an account: the panel shows it (the summary comes back in the buffer),
    // then the engine reads keys until the panel's answer, takes the accept record and hides it.
    struct Outcome {
        int shown = 0;
        std::string summary;
        int byte = 0;
        std::string accept;
        std::vector<std::string> host_texts;  // what the host had when the byte came
    };
    Outcome account(EngineBridge& b, const std::string& reply) {
        Outcome o;
        b.put_bridge_text(reply.data(), reply.size());
        o.shown = b.bios_request(REQ_LOYALTY_SHOW_ACCOUNT, 0, 0);
        o.summary.resize(51);
        b.get_bridge_text(o.summary.data(), o.summary.size());
        for (;;) {
            const std::uint16_t key = b.bios_request(REQ_GET_INPUT_BYTE, 0, 0);
            if (key >= 1 && key <= 3) {
                o.byte = key;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        o.host_texts = loyalty.texts();
        o.accept.resize(136);
        b.get_bridge_text(o.accept.data(), o.accept.size());
        b.bios_request(REQ_LOYALTY_PANEL_HIDE, 0, 0);
        return o;
    }

    CLoyaltyCardDlg* panel_showing(const std::string& card) {
        CLoyaltyCardDlg* shown = nullptr;
        process_until([&] {
            CLoyaltyCardDlg* p = dialogs ? dialogs->loyalty_card() : nullptr;
            if (p && p->isVisible() && p->text(CLoyaltyCardDlg::kCardId) == card) shown = p;
            return shown != nullptr;
        });
        return shown;
    }

    void digits(CLoyaltyCardDlg& panel, const std::string& keys) {
        for (char k : keys) testing::click(panel.button(k == '0' ? 1607 : 1598 + (k - '1')));
    }

    platform::FixedClock clock{platform::make_local_time(2026, 12, 15, 10, 15, 0)};
    LoopbackLoyaltyHost loyalty;
    testsupport::PtyPair printer;
    std::vector<std::string> definitions;
};

std::string put_at(std::string record, std::size_t at, const std::string& text) {
    record.replace(at, text.size(), text);
    return record;
}

TEST_F(LoyaltyInTheProgram, AnAccountIsShownFundsAddedANewCustomerEnteredAndTheCardsStatusPrinted) {
    std::atomic<bool> done{false};
    int created = 0;
    Outcome first, second, third, fourth;
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable& t) {
        // The receipt printer, as the engine chooses it at program load.
        const std::uint8_t printer_word[2] = {3, 0};
        b.put_bridge_text(printer_word, 2);
        b.bios_request(REQ_SET_PRINTER_INDEX, 0, 0);
        // The item index and the items: 10001 and 10003 (10002 is none of the site's).
        const struct {
            int record;
            const char* code;
            const char* short_text;
            const char* long_text;
        } items[] = {{17, "10001", "WINGS 10", "CHICKEN WINGS TEN PIECES"},
                     {19, "10003", "CHIPS BG", "POTATO CHIPS LARGE BAG  "}};
        for (const auto& i : items) {
            char index[16] = {};
            std::memcpy(index, i.code, 5);
            std::memcpy(index + 5, i.short_text, 8);
            access_record_table(t, kTableWrite, i.record, 4, index);
            char item[85] = {};
            std::memcpy(item, i.long_text, 24);
            access_record_table(t, kTableWrite, i.record, 5, item);
        }
        created = b.bios_request(REQ_LOYALTY_PANEL_OPEN, 0, 0);
        first = account(b, kKnown);
        second = account(b, kNotOnFile);
        third = account(b, kKnown);
        // A card whose status file would not be a plain name of the server's folder.
        std::string odd = kKnown;
        odd.replace(21, 8, " \\..\\x12");
        fourth = account(b, odd);
        done = true;
    }));
    wire(app);
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4 127.0.0.1 127.0.0.1"));

    // The account with its three PLUs, last first, with the index's names and the strategies.
    CLoyaltyCardDlg* panel = panel_showing("   12345");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(CLoyaltyCardDlg::kStatusId), "Funds Available 12345.67");
    ASSERT_EQ(panel->list()->count(), 3);
    auto row = [&](int item) {
        std::string r;
        for (int c = 0; c < 6; ++c) r += panel->list()->text(item, c) + "|";
        return r;
    };
    EXPECT_EQ(row(0), "10003|POTATO CHIPS LARGE BAG  |CHIPS BG|07|10|FREE WITH PURCHASE      |");
    EXPECT_EQ(row(1), "10002|||12|02||");
    EXPECT_EQ(row(2), "10001|CHICKEN WINGS TEN PIECES|WINGS 10|05|01|HALF PRICE SECOND ITEM  |");
    testing::save_screenshot(*panel, "loyalty_app_account");
    testing::click(panel->button(CLoyaltyCardDlg::kAddFundsId));
    digits(*panel, "2500");
    testing::click(panel->button(CLoyaltyCardDlg::kAcceptId));

    // A customer not on file: Add Customer, the names, ACCEPT.
    panel = panel_showing("   77777");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(CLoyaltyCardDlg::kStatusId), "Customer Not On File");
    testing::click(panel->button(CLoyaltyCardDlg::kAddCustomerId));
    panel->edit(CLoyaltyCardDlg::kLastNameId)->setText(QStringLiteral("DOE"));
    testing::key(panel->edit(CLoyaltyCardDlg::kLastNameId), Qt::Key_Return);
    panel->edit(CLoyaltyCardDlg::kFirstNameId)->setText(QStringLiteral("JANE"));
    testing::key(panel->edit(CLoyaltyCardDlg::kFirstNameId), Qt::Key_Return);
    testing::save_screenshot(*panel, "loyalty_app_new_customer");
    testing::click(panel->button(CLoyaltyCardDlg::kAcceptId));

    // The card's status: the host is asked, the server's file printed on COM3 and deleted.
    panel = panel_showing("   12345");
    ASSERT_NE(panel, nullptr);
    const std::filesystem::path status_file =
        platform::resolve_path(app.shell().doc().share_path() + "POS\\SD12345.SLT");
    ASSERT_FALSE(status_file.empty());
    std::filesystem::create_directories(status_file.parent_path());
    std::ofstream(status_file) << "CARD 12345 STATUS\r\nFUNDS 12370.67\r\n";
    testing::click(panel->button(CLoyaltyCardDlg::kPrintStatusId));
    EXPECT_EQ(printer.drain(200), "CARD 12345 STATUS\n\rFUNDS 12370.67\n\r");
    EXPECT_FALSE(std::filesystem::exists(status_file));
    // No such file for History: nothing printed.
    testing::click(panel->button(CLoyaltyCardDlg::kHistoryId));
    EXPECT_EQ(printer.drain(100), "");
    testing::click(panel->button(CLoyaltyCardDlg::kIgnoreId));

    // "SD\..\x12.SLT" would lead to x12.SLT beside it: it is no plain name, nothing is printed or deleted.
    panel = panel_showing(" \\..\\x12");
    ASSERT_NE(panel, nullptr);
    const std::filesystem::path beside = status_file.parent_path() / "x12.SLT";
    std::ofstream(beside) << "NOT THIS ONE\r\n";
    testing::click(panel->button(CLoyaltyCardDlg::kPrintStatusId));
    EXPECT_EQ(printer.drain(200), "");
    EXPECT_TRUE(std::filesystem::exists(beside));
    testing::click(panel->button(CLoyaltyCardDlg::kIgnoreId));
    ASSERT_TRUE(process_until([&] { return done.load(); }));

    EXPECT_EQ(created, 1);
    EXPECT_EQ(first.shown, 1);
    EXPECT_EQ(first.summary, "   1234512345.67050112020710" + std::string(23, '\0'));
    EXPECT_EQ(first.byte, 1);
    EXPECT_EQ(first.accept.substr(41, 8), "   25.00");
    EXPECT_TRUE(first.host_texts.empty());

    // The host had the new customer before the engine had byte 2.
    EXPECT_EQ(second.byte, 2);
    EXPECT_EQ(second.host_texts,
              (std::vector<std::string>{"29000001 10:15:00     77777  |            DOE    JANE"}));
    std::string accepted(135, '\0');
    accepted = put_at(accepted, 0, "   77777    0.00");
    accepted = put_at(accepted, 41, "    0.00");
    accepted = put_at(accepted, 100, "            DOE    JANE    77777   ");
    EXPECT_EQ(second.accept.substr(0, 135), accepted);

    EXPECT_EQ(third.byte, 3);
    const std::vector<std::string> texts = loyalty.texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], "26 1 001 10:15:00     12345  |            DOE    JANE               ");
    EXPECT_EQ(texts[2], "26 2 001 10:15:00     12345  |            DOE    JANE               ");
    EXPECT_EQ(fourth.byte, 3);
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

}  // namespace loyalty_app
}  // namespace
}  // namespace pos::shell
