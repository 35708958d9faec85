// A restaurant's day on the demo site with the real TKV_TS and TKV_FS, rung as the servers ring
// it: an order sent, a sent item voided, the order moved on the transfer screen into an order that
// another server opens, accepts and is paid in cash there; an order split into two checks, each
// paid by card through the site's credit program (the credit simulator); an order paid by a check
// on the window side's check verification form; another server's order paid in cash.
// Then the facility statement (report 05) and the department totals (report 09) as the terminal
// reads them, against the figures a cashier counts by hand. The day is a list of steps and the
// figures a table: another kind of sale is one more step, and its amounts go into the figures.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "platform/testsupport/demo_site.h"
#include "terminal/dialogs/check_verify_dlg.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/orders/order_transfer.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace restaurant_day {

// An item by its preset: the item group whose page shows it and its key on that page.
struct Preset {
    std::int16_t group;
    std::uint8_t key;
};
// Entry n of a group's page is key 246 - n.
constexpr Preset kClassic{1, 245};  // CLASSIC BURGER 8.95, department 1001
constexpr Preset kDouble{1, 242};   // DOUBLE BURGER 12.50, department 1001
constexpr Preset kSteak{1, 215};    // STEAK SANDWICH 10.00 (row 4, column 1), department 1001
constexpr Preset kMargherita{2, 245};  // MARGHERITA PIZZA 11.00, department 1002
constexpr Preset kFries{4, 245};       // FRENCH FRIES 3.50, department 1004
constexpr Preset kCola{5, 245};        // COLA 2.25, department 1005
constexpr Preset kLemonade{5, 243};    // LEMONADE 2.75, department 1005
// The tender screen's CASH key.
constexpr char kCashKey[] = "\x07";
// The burgers page's fifth row: the Check media (column 1) and the Card media (column 2).
constexpr char kCheckKey[] = "\xcd";
constexpr char kCardKey[] = "\xcc";
constexpr char kSwipe[] = ";4111111111111111=2512101?";

// The keys of a step, typed once the engine waits with nothing queued and, when `after` is given,
// once a text holding it went to the window side since the step before.
struct Asked {
    std::string after;
    std::string keys;
};

// A figure a report shows: the line that begins with `caption`, the amount in columns
// [at, at + width) (blanks trimmed; "" when they are blank).
struct Figure {
    std::int16_t report;
    const char* caption;
    std::size_t at, width;
    const char* expected;
};

class RestaurantDayE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override {
        // The servers' day is the engine's: a report file is named by the date. The console
        // lines say which orders were posted.
        ASSERT_NO_FATAL_FAILURE(start_site({"POS_FAKE_TIME=2024-03-01 10:00:00", "POS_CONSOLE_STATUS=1"}, true));
        engine.state.presets.half = 1;
        bridge.stop_after_empty_reads(0);
    }

    void open_order(const std::string& server, const std::string& number) {
        bridge.type(server);
        bridge.type(number + "\r");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
    }

    // Each item's page shown, its key touched: an entry step of its own.
    void ring(std::initializer_list<Preset> items) {
        bridge.stop_after_empty_reads(2000);
        for (const Preset& p : items) {
            // The page's first half, as the order entry screen shows it.
            engine.state.presets.half = 1;
            engine.state.item.current_group = p.group;
            std::int16_t shown = 0;
            check_preset_page(engine, shown);
            bridge.type_byte(p.key);
            const ItemStep step = item_entry_step(engine);
            ASSERT_TRUE(step.committed) << p.group << " " << int(p.key) << " " << step.item_outcome;
        }
        bridge.stop_after_empty_reads(0);
    }

    void send() {
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        ASSERT_EQ(result, 0) << testsupport::read_file(site.path() / "ts.out");
    }

    // The check editor on the order just opened: Enter moves down a line, V voids, ! ends.
    void void_line(int line) {
        engine.state.orders.settings.resend_voids = 0;
        bridge.type(std::string(static_cast<std::size_t>(line - 1), '\n') + "V!");
        edit_check_lines(engine);
    }

    // The transfer screen's transfer (its menu choice 4) from one order to another, by the
    // signed-on server; the soft-key menus read the choice as the next digit typed.
    void mark_transfer(const std::string& from, const std::string& to) {
        bridge.type("4");
        bridge.type(from + "\r");
        bridge.type(to + "\r");
        std::int16_t result = 9;
        transfer_order(engine, kTransferScreen, result);
        ASSERT_EQ(result, kTransferLeft);
    }

    // The destination opened by its server: the transfer offered there is accepted (choice 1).
    void accept_transfer(const std::string& server, const std::string& to) {
        bridge.type(server);
        bridge.type(to + "\r");
        bridge.type("1");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
        ASSERT_EQ(std::string(engine.state.order.header + 20, 6), std::string(6 - to.size(), '0') + to);
    }

    // The tender screen: the amount typed (in cents) and the medium's key; the tender closes the
    // order.
    void pay(const std::string& cents, const char* medium) {
        bridge.type(cents + medium);
        bridge.stop_after_empty_reads(200);
        std::uint16_t status = 0;
        tender_payment(engine, status);
        bridge.stop_after_empty_reads(0);
        ASSERT_EQ(engine.state.order.header[39], '1') << "paid: the order closed";
    }

    // `run` with `steps` typed as the screens ask for them; every step typed. With `wants_more`,
    // the engine is stopped when that text is shown after the last step (it asks for what the
    // script does not hold); without it, when it only waits for keys once they have run out.
    void as_asked(const std::vector<Asked>& steps, const std::function<void()>& run,
                  const char* wants_more = nullptr) {
        std::size_t next = 0;
        int idle_reads = 0;
        bool seen = false;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_CHECK_VERIFY_DIALOG) {
                check_form(b, c);
                return;
            }
            if (c.code == shell::REQ_CREDIT_CARD_DIALOG || c.code == shell::REQ_DEBIT_CARD_DIALOG) {
                const char none[1] = {0};
                b.put_bridge_text(none, 1);
                return;
            }
            // A key read carries the buffer as the last text left it: only what is shown counts.
            const bool shows = c.code != shell::REQ_GET_INPUT_BYTE;
            if (shows && next < steps.size() && !steps[next].after.empty() &&
                c.text.find(steps[next].after) != std::string::npos)
                seen = true;
            if (shows && wants_more != nullptr && next == steps.size() && c.text.find(wants_more) != std::string::npos)
                throw shell::engine_abort{};
            if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() != 0 || next >= steps.size()) return;
            if (!steps[next].after.empty() && !seen) return;
            if (++idle_reads < 5) return;
            idle_reads = 0;
            seen = false;
            b.type(steps[next++].keys);
        };
        // As the other card sales of the engine here: the card is taken by the engine's card
        // entry (no credit or debit card form, no swipe dialog: the card is swiped on the keyboard
        // reader at the number's prompt), the card help closed.
        for (shell::RequestCode code :
             {shell::REQ_CREDIT_CARD_DIALOG, shell::REQ_DEBIT_CARD_DIALOG, shell::REQ_SWIPE_CARD_DIALOG})
            bridge.answer_always(code, 0xFFFF);
        bridge.answer_always(shell::REQ_CARD_HELP_DIALOG, 0);
        // The credit program answers in seconds of its own: the engine's waits last as long as
        // they say.
        clock.really_sleep = true;
        // The engine reads the keys while it waits for the credit program too: the count of
        // empty reads says nothing then.
        bridge.stop_after_empty_reads(wants_more != nullptr ? 0 : 2000);
        run();
        bridge.stop_after_empty_reads(0);
        clock.really_sleep = false;
        bridge.on_request = nullptr;
        EXPECT_EQ(next, steps.size()) << shown();
    }

    // Function, 7 Gst & Ck: `guests`, then `checks` on the digit panel.
    void guests_and_checks(char guests, char checks) {
        as_asked({{"GUESTS", std::string(1, guests) + "\r"}, {"CHECKS", std::string(1, checks)}},
                 [&] { enter_guest_count(engine); });
        ASSERT_EQ(engine.state.order.header[oq::kHdrCheckCount.at], checks);
    }

    // The check editor: line `line` moved to check `check` (its "Ck # n set" key).
    void move_to_check(int line, char check) {
        bridge.type(std::string(static_cast<std::size_t>(line - 1), '\n') + check + "!");
        edit_check_lines(engine);
    }

    // The tender screen with the keys typed as it asks for them; the tender closes the order.
    void pay_as_asked(const std::vector<Asked>& steps) {
        as_asked(
            steps,
            [&] {
                std::uint16_t status = 0;
                tender_payment(engine, status);
            },
            "Balance Due");
        ASSERT_EQ(engine.state.order.header[39], '1') << "paid: the order closed\n" << shown();
    }

    // A card on the tender screen: the Card media touched (with the amount typed before it), the
    // card swiped at the engine's card entry; the approval and the tip asked after it end it.
    // (The engine reads keys while it waits for the answer too: the next card waits for the
    // balance shown.)
    static std::vector<Asked> card(const std::string& cents = "") {
        // Terminal 4 then asks the approved card for its tip: Enter, none.
        return {{"Balance Due", cents + kCardKey}, {"Enter ID#", kSwipe}, {"Chg Tips", "\r"}};
    }

    // The window side's check verification form, as the program runs it for the engine's
    // request: the cashier keys the routing and account numbers on its keypad (Manual) and posts;
    // the form asks the credit program through the terminal's record on the main link and hands
    // the verified check's tender line back in the bridge's buffer.
    void check_form(testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (!QApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app_ = std::make_unique<QApplication>(argc_, argv_);
        }
        shell::CardHost host;
        host.terminal = 4;
        host.request = [this](std::uint16_t function, const void* data, std::uint16_t length, void* reply,
                              int limit) {
            std::uint8_t head[8] = {};
            return link.FSRequest1(function, length, data, head, reply, limit);
        };
        // The form's own pauses between its looks at the record.
        host.wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
        host.put_bridge_text = [&b](const void* bytes, std::size_t n) { b.put_bridge_text(bytes, n); };
        shell::CCheckVerifyDlg form(nullptr, c.text, std::move(host));
        form.OnManual();
        for (char d : std::string("12345678")) form.OnDigit(d);
        form.OnEnter();
        for (char d : std::string("9876")) form.OnDigit(d);
        form.PostCheck();
        ++checks_verified;
    }
    int checks_verified = 0;
    int argc_ = 1;
    char name_[16] = "restaurant_day";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;

    // A report's lines as the terminal reads them from its file.
    std::vector<std::string> report(std::int16_t number) {
        show_server_report(engine, number);
        std::vector<std::string> out;
        for (int n = 1; n <= engine.state.reports.line_count; ++n) {
            char l[128];
            engine.state.tables.read(Role::kDocumentLines, n, l);
            const char* end = static_cast<const char*>(std::memchr(l, '\r', sizeof l));
            out.emplace_back(l, end ? static_cast<std::size_t>(end - l) : sizeof l);
        }
        return out;
    }

    static std::string amount_at(const std::vector<std::string>& lines, const std::string& caption, std::size_t at,
                                 std::size_t width) {
        for (const std::string& l : lines) {
            if (l.compare(0, caption.size(), caption) != 0) continue;
            if (l.size() < at) return "";
            std::string t = l.substr(at, width);
            const auto first = t.find_first_not_of(' ');
            if (first == std::string::npos) return "";
            return t.substr(first, t.find_last_not_of(' ') - first + 1);
        }
        return "<no line>";
    }

    static std::string dump(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) out += "|" + l + "|\n";
        return out;
    }

    // What the window side was asked to show, for a step that went astray.
    std::string shown() const {
        std::string out;
        for (const auto& c : bridge.calls())
            if (c.code == shell::REQ_TOP_FIELD_TEXT_1 || c.code == shell::REQ_TOP_FIELD_TEXT_3 ||
                c.code == shell::REQ_TOP_FIELD_TEXT_4 || c.code == shell::REQ_MESSAGE_BOX)
                out += std::to_string(c.code) + ": [" + c.text + "]\n";
        return out;
    }

    // The menus of the transfer screen and of the accept screen read their choice as a digit key.
    void menus_read_digits() {
        engine.seams.run_soft_key_menu = [](Engine& e, std::int16_t, std::int16_t& out) {
            out = 0;
            for (int tries = 0; tries < 50; ++tries) {
                const std::uint8_t key = read_key(e);
                if (key == kNoKey) continue;
                out = key >= '0' && key <= '9' ? static_cast<std::int16_t>(key - '0') : 0;
                return;
            }
        };
    }
};

// The demo site charges a sales tax of 8.25 % on the order's total, rounded half up to the cent.
TEST_F(RestaurantDayE2E, ReportsFiveAndNineShowWhatTheCashierCounts) {
    menus_read_digits();
    const std::vector<std::pair<const char*, std::function<void()>>> day = {
        // Order 16, server 1001: CLASSIC 8.95, FRIES 3.50 and two COLA 4.50, sent.
        {"order 16 sent", [&] { open_order("1001", "16"); ring({kClassic, kFries, kCola, kCola}); send(); }},
        // Opened again, the sent FRIES (line 2) voided and sent: 8.95 + 4.50 = 13.45 left.
        {"order 16's FRIES voided", [&] { open_order("1001", "16"); void_line(2); send(); }},
        // 1001 marks 16 for transfer to 20; 1002 opens 20 and accepts: 13.45, tax 1.109625 ->
        // 1.11, due 14.56; 20.00 in cash, 5.44 back.
        {"16 marked for 20", [&] { mark_transfer("16", "20"); }},
        {"20 accepted and paid in cash", [&] { accept_transfer("1002", "20"); pay("2000", kCashKey); send(); }},
        // Order 22, server 1001: CLASSIC 8.95, DOUBLE 12.50 and STEAK 10.00; two guests on two
        // checks, STEAK (line 3) moved to check 2. Check 1: 21.45, tax 1.769625 -> 1.77, 23.22;
        // check 2: 10.00, tax 0.825 -> 0.83, 10.83; 34.05 in all. Card with no amount pays check
        // 1's 23.22, the next Card check 2's 10.83.
        {"order 22 split in two checks, each paid by card",
         [&] {
             open_order("1001", "22");
             ring({kClassic, kDouble, kSteak});
             guests_and_checks('2', '2');
             move_to_check(3, '2');
             std::vector<Asked> cards = card();
             for (const Asked& a : card()) cards.push_back(a);
             pay_as_asked(cards);
             send();
             const std::string console = testsupport::read_file(site.path() / "ts.out");
             for (const char* amount : {"23.22", "10.83"})
                 EXPECT_NE(console.find(std::string("card xxxxxxxxxxxx1111 ") + amount + ": approved"),
                           std::string::npos)
                     << console;
         }},
        // Order 23, server 1001: CLASSIC 8.95, tax 0.738375 -> 0.74, 9.69; Check with no amount
        // tenders the due, verified on the check form.
        {"order 23 paid by check",
         [&] {
             open_order("1001", "23");
             ring({kClassic});
             pay_as_asked({{"Balance Due", kCheckKey}});
             send();
             EXPECT_EQ(checks_verified, 1);
         }},
        // Order 21, server 1002: MARGHERITA 11.00 and LEMONADE 2.75 = 13.75, tax 1.134375 ->
        // 1.13, due 14.88; CASH with no amount tenders the due.
        {"order 21 paid in cash",
         [&] { open_order("1002", "21"); ring({kMargherita, kLemonade}); pay("", kCashKey); send(); }},
    };
    for (const auto& [what, step] : day) {
        SCOPED_TRACE(what);
        try {
            ASSERT_NO_FATAL_FAILURE(step());
        } catch (const shell::engine_abort&) {
            FAIL() << what << ": the engine waited for keys that were not typed\n" << shown();
        }
    }

    // What the cashier counts:
    //   items sold   16 (now 20): 13.45; 22: 31.45; 23: 8.95; 21: 13.75  = 67.60 (net sales)
    //                (FRIES 3.50 sold and voided: 0)
    //   tax          1.11 + (1.77 + 0.83) + 0.74 + 1.13                   =  5.58
    //   total due    67.60 + 5.58 = 14.56 + 34.05 + 9.69 + 14.88         = 73.18
    //   money kept   20.00 - 5.44 + 23.22 + 10.83 + 9.69 + 14.88          = 73.18 (receipts)
    //   change       5.44
    //   departments  1001 burgers  CLASSIC 8.95 (20), CLASSIC 8.95, DOUBLE 12.50, STEAK 10.00
    //                              (22), CLASSIC 8.95 (23) = 49.35, 5 units, 5 lines
    //                1002 pizzas   MARGHERITA 11.00, 1 unit, 1 line
    //                1004 fries    3.50 - 3.50 = 0, 1 - 1 = 0 units, 1 - 1 = 0 lines: blank
    //                1005 drinks   2 COLA 4.50 + LEMONADE 2.75 = 7.25, 3 units, 2 lines
    //                NET Sales     67.60, 9 units, 8 lines
    std::string posted;
    {
        const std::string console = testsupport::read_file(site.path() / "ts.out");
        std::size_t at = 0;
        while ((at = console.find("TKV_FS: order", at)) != std::string::npos) {
            const std::size_t end = console.find('\n', at);
            posted += console.substr(at, end - at) + "\n";
            at = end;
        }
    }
    SCOPED_TRACE("posted:\n" + posted);
    const auto r05 = report(5);
    const auto r09 = report(9);
    SCOPED_TRACE("05:\n" + dump(r05) + "09:\n" + dump(r09));
    // Report 09's lines begin with a blank: a department's sales, units and lines stand at
    // [16, 25), [26, 35) and [36, 40), and the captions' amounts under its sales.
    const Figure figures[] = {
        {5, "    Other", 13, 5, "9"},
        {5, "    Other", 18, 9, "67.60"},
        {5, "    Other", 34, 6, "100.0"},
        {5, "     NET   Sales  ", 18, 9, "67.60"},
        {5, "    Tax      ", 18, 9, "5.58"},
        {5, "     TAX, Etc     ", 18, 9, "5.58"},
        {5, "   NET   Sales +  ", 18, 9, "67.60"},
        {5, "   ADJ   Net      ", 18, 9, "67.60"},
        {5, "      TOTAL Due   ", 18, 9, "73.18"},
        {5, "     RECEIPTS     ", 18, 9, "73.18"},
        {5, "      RECEIPTS    ", 18, 9, "73.18"},
        {5, "         *        ", 18, 9, ""},
        {5, "         OPEN ", 18, 9, ""},
        {9, " 1001", 16, 9, "49.35"},
        {9, " 1001", 26, 9, "5.000"},
        {9, " 1001", 36, 4, "5"},
        {9, " 1002", 16, 9, "11.00"},
        {9, " 1002", 26, 9, "1.000"},
        {9, " 1002", 36, 4, "1"},
        {9, " 1004", 16, 9, ""},
        {9, " 1004", 26, 9, ""},
        {9, " 1004", 36, 4, ""},
        {9, " 1005", 16, 9, "7.25"},
        {9, " 1005", 26, 9, "3.000"},
        {9, " 1005", 36, 4, "2"},
        {9, " NET Sales", 16, 9, "67.60"},
        {9, " NET Sales", 26, 9, "9.000"},
        {9, " NET Sales", 36, 4, "8"},
        {9, " TAX", 16, 9, "5.58"},
        {9, " GROSS Sales", 16, 9, "73.18"},
        {9, " TOTAL Receipts", 16, 9, "73.18"},
        {9, " Change", 16, 9, "5.44"},
    };
    for (const Figure& f : figures)
        EXPECT_EQ(amount_at(f.report == 5 ? r05 : r09, f.caption, f.at, f.width), f.expected)
            << "report " << f.report << " |" << f.caption << "| at " << f.at + 1;
}

// A check verified on the form and a card, each paying an order of the day, as TKV_FS copies
// their tender lines into CHARGE.QUE; then Bqfix and Zelkant settle a copy of the queue with a
// CES deposit, as the site's script does after the closing. The check carries its mark where the
// engine marks the checks it authorizes itself (byte 44), its account in the number field and no
// NUL byte, and the card deposit holds the card alone.
TEST_F(RestaurantDayE2E, ACheckVerifiedOnTheFormIsMarkedInTheChargeQueueAndLeftOutOfTheCardDeposit) {
    menus_read_digits();
    const std::vector<std::pair<const char*, std::function<void()>>> day = {
        // Order 23: CLASSIC 8.95, tax 0.738375 -> 0.74, 9.69 by check (keyed: routing 12345678,
        // account 9876).
        {"order 23 paid by check",
         [&] {
             open_order("1001", "23");
             ring({kClassic});
             pay_as_asked({{"Balance Due", kCheckKey}});
             send();
         }},
        // Order 22: DOUBLE 12.50, tax 1.03125 -> 1.03, 13.53 by card, no tip.
        {"order 22 paid by card",
         [&] {
             open_order("1001", "22");
             ring({kDouble});
             pay_as_asked(card());
             send();
         }},
    };
    for (const auto& [what, step] : day) {
        SCOPED_TRACE(what);
        try {
            ASSERT_NO_FATAL_FAILURE(step());
        } catch (const shell::engine_abort&) {
            FAIL() << what << ": the engine waited for keys that were not typed\n" << shown();
        }
    }
    ASSERT_EQ(checks_verified, 1);

    // The tender lines of CHARGE.QUE, once both are there.
    std::string queue;
    std::vector<std::string> tenders;
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            queue = site_file(pos_dir, "CHARGE.QUE");
            tenders.clear();
            for (std::size_t at = 128; at + 128 <= queue.size() && queue[at + 1] != '\x1A'; at += 128)
                if (queue[at + 8] == '1') tenders.push_back(queue.substr(at, 128));
            return tenders.size() >= 2;
        },
        30000))
        << testsupport::read_file(site.path() / "ts.out");
    ASSERT_EQ(tenders.size(), 2u);
    const std::string& check = tenders[0];
    const std::string& visa = tenders[1];
    EXPECT_EQ(check.substr(69, 8), "    9.69");
    EXPECT_EQ(check[44], 'C');
    EXPECT_NE(check[35], 'C');
    EXPECT_EQ(check.substr(45, 16), "9876            ");
    EXPECT_EQ(check.substr(102, 4), "    ");
    EXPECT_EQ(check.find('\0'), std::string::npos);
    EXPECT_EQ(visa.substr(69, 8), "   13.53");
    EXPECT_EQ(visa.substr(45, 16), "4111111111111111");
    EXPECT_NE(visa[44], 'C');

    // The settlement in a folder of its own, on settings of its own: a CES site of the "Retail"
    // industry (no restaurant fields in a detail).
    testsupport::TempSiteRoot settle;
    const std::filesystem::path work = settle.path() / "work";
    std::filesystem::create_directories(work);
    {
        std::ofstream out(work / "charge.que", std::ios::binary);
        out.write(queue.data(), static_cast<std::streamsize>(queue.size()));
    }
    platform::Registry reg(settle.path() / "registry");
    const std::string main_key = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
    ASSERT_TRUE(reg.replace_values(main_key, {{"Service", "CES"}, {"Next Batch Nbr", "7"}}));
    ASSERT_TRUE(reg.replace_values(main_key + "\\CES", {{"Merchant Nbr", "123456789012"},
                                                        {"Terminal Nbr", "000001"},
                                                        {"Industry Code", "Retail"},
                                                        {"Multi-Trans Capable", "NO"}}));
    auto run = [&](const char* program, const std::vector<std::string>& args) {
        testsupport::SpawnedProgram p(5000);
        testsupport::SpawnOptions o;
        o.args = args;
        o.env_extra = {"POS_ROOT=" + settle.path().string()};
        o.cwd = work;
        o.output = settle.path() / "out.txt";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        if (!p.start(testsupport::built_path(program), o)) return -1;
        return p.wait_exit(60000);
    };
    ASSERT_EQ(run("consoletools/bqfix/Bqfix", {"charge.que", "clean.que", "edit.rpt"}), 0)
        << testsupport::read_file(settle.path() / "out.txt");
    ASSERT_EQ(run("batchtools/zelkant/Zelkant", {"clean.que"}), 0) << testsupport::read_file(settle.path() / "out.txt");

    // The card alone: its 13.53 (field 3), its number and expiry (fields 5 and 6), the day 0301
    // (field 7), its approval (22) and sequence 1 (23); the trailer counts one charge of 13.53.
    const std::string FS = "\x1c";
    const std::string deposit = testsupport::read_file(work / "Credit.Dat");
    const std::string expected = "E.123456789012000001" + FS + "@@@@" + FS + "98\r\n" + "B.95" + FS + "n@F@" + FS +
                                 "11" + FS + "1353" + FS + "4111111111111111" + FS + visa.substr(102, 4) + FS +
                                 "0301" + FS + visa.substr(82, 6) + FS + "1\r\n" + "B.99" + FS + "@@A`" + FS + "99" +
                                 FS + "1" + FS + "1353\r\n";
    EXPECT_EQ(deposit, expected);
}

}  // namespace restaurant_day
}  // namespace pos::engine
