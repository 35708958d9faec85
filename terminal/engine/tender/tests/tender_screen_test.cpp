// The tender screen through the scripted bridge: the amount checks by tender class, cash refused
// and taken, the change and the paid order's header, the divided tender, the typed entries it
// takes and refuses, a gift card tender's redemption, the gratuity due, CLEAR, a refund without
// a manager; the closing's change below half a cent.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/printing/check_slips.h"
#include "terminal/engine/screen/panels.h"
#include "platform/byte_order.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

constexpr char kCash[] = "\x07";
constexpr char kClear[] = "\x14";

class TenderTest : public ItemRoadTest {
  protected:
    TenderTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        engine.state.facility.totals.TaxRates[0] = 0;
        engine.state.facility.check_service_level = 0;
        add_item({"11001", "BURGER", 1000}, 1);
        TestItem cash{"91101", "Cash", 0};
        cash.item_class = 1;
        add_item(cash);
        TestItem charge{"93101", "HouseChg", 0};
        charge.item_class = 2;
        charge.kind = 8;
        add_item(charge);
        std::memcpy(engine.state.order.header + 20, "000777", 6);
        bridge.stop_after_empty_reads(20);
        // The credit card form takes a card whose answer is still to come: the line comes back
        // with the card and waits for it.
        bridge.on_request = [](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code != shell::REQ_CREDIT_CARD_DIALOG) return;
            char answer[300];
            b.get_bridge_text(answer, sizeof answer);
            std::memcpy(answer + 45, "4111111111111111", 16);
            std::memset(answer + 61, ' ', 8);
            b.put_bridge_text(answer, sizeof answer);
        };
    }

    // A check of item lines of these amounts.
    void check_of(const std::vector<std::string>& amounts, char split = '1') {
        int n = 0;
        for (const std::string& a : amounts) put_line(++n, "11001", a, '1', ' ', split);
        refresh_check_totals(engine, 0);
    }

    // The tender screen with the keys; -1 when it was still waiting for keys when they ran out.
    int tender(const std::string& keys) {
        bridge.clear_calls();
        bridge.type(keys);
        std::uint16_t status = 9;
        try {
            tender::tender_payment(engine, status);
        } catch (const shell::engine_abort&) {
            return -1;
        }
        return status;
    }

    bool line1_showed(const std::string& text) const {
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
            if (c.text.find(text) != std::string::npos) return true;
        return false;
    }
};

// The checks of an amount before its line is written, by tender class: the change a cash tender
// may give, a class that may not overpay, a class that must cover, the limits, food stamps.
TEST_F(TenderTest, AmountChecksByTenderClass) {
    struct Case {
        const char* name;
        std::int16_t tender_class;
        std::int16_t kind;
        std::int16_t documents;
        std::int16_t level;
        std::int16_t large_change;
        std::int32_t allowance;
        double credit_limit;
        double amount;
        std::int16_t refused;
        double amount_after;
    } cases[] = {
        {"change of 101.00", 1, 0, 0, 1, 0, 0, 0, 111.00, 310, 111.00},
        {"change of 100.00", 1, 0, 0, 1, 0, 0, 0, 110.00, 0, 110.00},
        {"change of 101.00 for a manager", 1, 0, 0, 9, 0, 0, 0, 111.00, 0, 111.00},
        {"change of 101.00, large change", 1, 0, 0, 1, 2, 0, 0, 111.00, 0, 111.00},
        {"change of 1001.00, large change", 1, 0, 0, 1, 2, 0, 0, 1011.00, 310, 1011.00},
        {"cash short of the balance", 1, 0, 0, 1, 0, 0, 0, 4.00, 0, 4.00},
        {"third document overpaying", 1, 0, 2, 1, 0, 0, 0, 10.01, 44, 10.01},
        {"third charge document overpaying", 1, 8, 2, 1, 0, 0, 0, 10.01, 0, 10.01},
        {"class 3 overpaid by a cent", 3, 0, 0, 1, 0, 0, 0, 10.01, 44, 10.01},
        {"class 3 exact", 3, 0, 0, 1, 0, 0, 0, 10.00, 0, 10.00},
        {"class 2 short by a cent", 2, 0, 0, 1, 0, 0, 0, 9.99, 44, 9.99},
        {"class 2 covering", 2, 0, 0, 1, 0, 0, 0, 10.00, 0, 10.00},
        {"over the allowance", 1, 0, 0, 1, 0, 100, 0, 11.01, 44, 11.01},
        {"within the allowance", 1, 0, 0, 1, 0, 100, 0, 11.00, 0, 11.00},
        {"over the credit limit", 2, 8, 0, 1, 0, 0, 5.00, 10.00, 869, 10.00},
        // The eligible balance is the check's 10.00: 1.50 more gives 1.00 food-stamp change.
        {"food stamps 1.50 over", 1, 3, 0, 1, 0, 0, 0, 11.50, 0, 10.50},
        {"food stamps 0.99 over", 1, 3, 0, 1, 0, 0, 0, 10.99, 0, 10.99},
    };
    check_of({"   10.00"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TenderEntry& t = engine.state.tender.entry;
        t = TenderEntry{};
        t.tender_class = c.tender_class;
        t.kind = c.kind;
        t.documents = c.documents;
        t.allowance = c.allowance;
        t.credit_limit = c.credit_limit;
        engine.state.order.employee_level = c.level;
        engine.state.tender.settings.large_change = c.large_change;
        double amount = c.amount;
        EXPECT_EQ(check_tender_amount(engine, amount), c.refused);
        EXPECT_NEAR(amount, c.amount_after, 1e-9);
    }
    EXPECT_NEAR(engine.state.tender.entry.food_stamp_change, 0.0, 1e-9);
    TenderEntry& t = engine.state.tender.entry;
    t = TenderEntry{};
    t.tender_class = 1;
    t.kind = 3;
    double amount = 11.50;
    check_tender_amount(engine, amount);
    EXPECT_NEAR(t.food_stamp_change, 1.00, 1e-9);
}

// 50.00 typed in cents and CASH on a 28.95 check: the cash line, the change, the paid order's

// The order's lines that wait on the server (an order whose lines the server holds, not yet in the
// check) come into the check as the tender screen opens: function 25 asks for them, function 22
// hands them over; the balance is theirs. With none waiting the server is not asked and the
// check's lines are not taken twice.
TEST_F(TenderTest, TheTenderScreenBringsTheOrdersLinesWaitingOnTheServer) {
    std::string held;
    for (const char* amount : {"    8.95", "    9.50"}) {
        std::string line(128, ' ');
        line.replace(0, 4, held.empty() ? "0001" : "0002");
        line[8] = '1';
        line.replace(20, 6, "000777");
        line[26] = '1';
        line.replace(30, 5, "11001");
        line.replace(36, 8, "BURGER  ");
        line.replace(69, 8, amount);
        held += line;
    }
    std::vector<int> functions;
    testing::ScriptHost host;
    host.type1 = [&](std::uint16_t function, const std::uint8_t*, std::uint16_t, std::uint8_t*,
                     std::uint8_t*) -> std::uint16_t {
        functions.push_back(function);
        return 1;
    };
    host.type2 = [&](const std::uint8_t* header, const std::uint8_t*, std::uint16_t, std::uint8_t* rh,
                     std::uint8_t* reply) -> std::uint16_t {
        functions.push_back(header[2]);
        const std::uint16_t rec = platform::get_u16(header + 5);
        std::memset(rh, 0, 8);
        platform::put_u16(rh + 5, rec);
        const std::size_t from = static_cast<std::size_t>(rec - 1) * 128;
        if (header[2] != 22 || from >= held.size()) {
            rh[4] = 2;
            return 1;
        }
        const std::string part = held.substr(from, 512);
        std::memcpy(reply, part.data(), part.size());
        rh[7] = static_cast<std::uint8_t>(part.size() / 128);
        return 1;
    };
    bridge.set_host(&host);
    struct Case {
        const char* what;
        std::vector<std::string> in_check;
        std::int16_t waiting;
        int lines;
        const char* due;
        bool asked;
    };
    const Case cases[] = {
        {"two lines waiting, none in the check", {}, 2, 2, "Balance Due    18.45", true},
        {"nothing waiting", {"   10.50"}, 0, 1, "Balance Due    10.50", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.state.check.line_count = 0;
        check_of(c.in_check);
        engine.state.check.pending_server_lines = c.waiting;
        functions.clear();
        EXPECT_EQ(tender(kClear), 0);
        EXPECT_EQ(line_count(), c.lines);
        EXPECT_EQ(engine.state.check.pending_server_lines, 0);
        EXPECT_TRUE(line1_showed(c.due));
        EXPECT_EQ(std::count(functions.begin(), functions.end(), 25) > 0, c.asked);
    }
    bridge.set_host(nullptr);
}

// header closed with its amounts and closing time, and the screen as it was.
TEST_F(TenderTest, CashWithChangeClosesTheCheckAndItsHeader) {
    check_of({"    8.95", "    9.50", "   10.50"});
    EXPECT_EQ(tender(std::string("5000") + kCash), 2);
    ASSERT_EQ(line_count(), 4);
    EXPECT_EQ(columns(4, 31, 35), "91101");
    EXPECT_EQ(columns(4, 37, 44), "Cash    ");
    EXPECT_EQ(columns(4, 70, 77), "   50.00");
    EXPECT_TRUE(line1_showed("Balance Due    28.95"));
    EXPECT_TRUE(line1_showed("Cash CHANGE    21.05"));
    const std::string h(engine.state.order.header, 128);
    EXPECT_EQ(h[39], '1');
    EXPECT_EQ(h.substr(45, 8), "   28.95");
    EXPECT_EQ(h.substr(53, 8), "    0.00");
    EXPECT_EQ(h.substr(69, 8), "   21.05");
    EXPECT_EQ(h.substr(122, 4), "1000");
    EXPECT_TRUE(engine.state.orders.operator_record_due);
    EXPECT_EQ(engine.state.order.tender_mode, 0);
    // The gift card request runs for the tender but acts only for the gift card items.
    EXPECT_EQ(bridge.count(shell::REQ_GIFT_CARD_DIALOG), 0);
    // The customer display's mirror is for check type 4 only.
    EXPECT_EQ(bridge.count(shell::REQ_CUSTOMER_DISPLAY_OPEN), 0);
}

// While the tender screen waits for the amount the keypad is up with its prompt for the amount and the
// pole display shows the guest the balance due on its second line. The change given stays on
// line 1 as "Cash CHANGE" and its amount, and line 4 keeps the totals, through what the terminal
// shows next, until the operator's next key, which blanks both lines.
TEST_F(TenderTest, TheKeypadAndThePoleServeTheTenderAndTheChangeStaysUntilTheNextKey) {
    install_panel_routines(engine);
    engine.state.facility.customer_display_kind = 3;
    engine.state.facility.display_scanner_port = 2;
    check_of({"    8.95", "    9.50", "   10.50"});
    EXPECT_EQ(tender(std::string("5000") + kCash), 2);
    const auto pad = bridge.calls_of(shell::REQ_KEYPAD_SET_MODE);
    ASSERT_FALSE(pad.empty());
    EXPECT_EQ(pad.front().value, 593);  // "ENTER Amount of this Transaction"
    bool due_on_pole = false;
    for (const auto& c : bridge.calls_of(shell::REQ_POLE_DISPLAY_TEXT))
        due_on_pole = due_on_pole || c.text.substr(20, 20) == "Balance Due    28.95";
    EXPECT_TRUE(due_on_pole);

    const auto line = [&](shell::RequestCode code) {
        const auto calls = bridge.calls_of(code);
        return calls.empty() ? std::string("(none)") : calls.back().raw;
    };
    // 50.00 - 28.95 = 21.05.
    EXPECT_EQ(line(shell::REQ_TOP_FIELD_TEXT_1).substr(0, 20), "Cash CHANGE    21.05");
    bridge.clear_calls();
    display_message(engine, 0);
    clear_display_line4(engine);
    EXPECT_EQ(line(shell::REQ_TOP_FIELD_TEXT_1).substr(0, 20), "Cash CHANGE    21.05");
    EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_4), 0);
    bridge.type("1");
    EXPECT_EQ(read_key(engine), '1');
    EXPECT_EQ(line(shell::REQ_TOP_FIELD_TEXT_1).substr(0, 30), std::string(30, ' '));
    EXPECT_EQ(line(shell::REQ_TOP_FIELD_TEXT_4).substr(0, 50), std::string(50, ' '));
    bridge.clear_calls();
    display_message(engine, 0);
    EXPECT_EQ(line(shell::REQ_TOP_FIELD_TEXT_1).substr(0, 30), std::string(30, ' '));
}

// The change is what the cashier hands back, and he reads it on line 1 as soon as the cash is
// taken: "Cash CHANGE" and 21.05 (50.00 - 28.95), never the amount due as a negative figure, and
// before the check slip starts printing, however long the printer takes.
TEST_F(TenderTest, TheChangeShowsOnLineOneAtOnceAndNeverAsANegativeDue) {
    engine.state.terminal.print_switches[0] = 1;
    engine.state.terminal.print_switches[1] = 1;
    check_of({"    8.95", "    9.50", "   10.50"});
    EXPECT_EQ(tender(std::string("5000") + kCash), 2);
    std::vector<std::string> line1;
    std::size_t change_at = 0;
    std::size_t first_print = 0;
    const auto& calls = bridge.calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].code == shell::REQ_PRINT && first_print == 0) first_print = i + 1;
        if (calls[i].code != shell::REQ_TOP_FIELD_TEXT_1) continue;
        line1.push_back(calls[i].raw.substr(0, 20));
        if (change_at == 0 && calls[i].raw.rfind("Cash CHANGE    21.05", 0) == 0) change_at = i + 1;
    }
    std::string shown;
    for (const std::string& l : line1) shown += "[" + l + "]";
    ASSERT_NE(change_at, 0u) << shown;
    ASSERT_NE(first_print, 0u) << "the check slip printed nothing";
    EXPECT_LT(change_at, first_print) << shown;
    for (const std::string& l : line1) EXPECT_EQ(l.find("-21.05"), std::string::npos) << shown;
}

// CASH with nothing typed tenders the balance; the drawer opens once for it (the cash key's and
// the cash line's opening are one), and a change opens it for the change.
TEST_F(TenderTest, CashWithoutAnAmountTendersTheBalanceAndOpensTheDrawerOnce) {
    struct Case {
        std::string typed;
        const char* amount;
        int drawer_openings;
    } cases[] = {{"", "   12.34", 1}, {"2000", "   20.00", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        engine.state.check.line_count = 0;
        std::memset(engine.state.order.header + 39, ' ', 1);
        check_of({"   12.34"});
        engine.seams.log.clear();
        EXPECT_EQ(tender(c.typed + kCash), 2);
        ASSERT_EQ(line_count(), 2);
        EXPECT_EQ(columns(2, 70, 77), c.amount);
        EXPECT_EQ(engine.seams.log.count("open_cash_drawer"), c.drawer_openings);
    }
}

// "*D3" after 30.00 tenders a third; a short tender leaves the screen waiting for the rest.
TEST_F(TenderTest, TheDividedEntryTendersAShare) {
    check_of({"   30.00"});
    EXPECT_EQ(tender(std::string("3000*D3") + kCash), -1);
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(2, 70, 77), "   10.00");
    EXPECT_NEAR(engine.state.check_totals.totals.AmountDue, 20.00, 1e-9);
}

// What an amount typed before CASH tenders on a 4.50 check: digits with at most one point (with
// the decimal-entry option off and no point, cents), "*D" and a digit dividing it (2-9; any other
// digit by 1); anything else is refused with "Entry not acceptable" and nothing is tendered: no
// line, no change, the drawer shut, the check still open and owing 4.50. (Before, "2T.00" read
// as 56.00 and paid out 51.50.) An amount of nothing (0, 0.00, a share below a cent) is refused the
// same way: it pays nothing, so it is no tender.
TEST_F(TenderTest, ATypedAmountIsDigitsAndOnePointElseItIsRefused) {
    struct Case {
        const char* typed;
        std::int16_t decimal_entry;
        std::int16_t level;
        const char* tendered;  // the cash line's amount; nullptr: refused with `box`
        double change;
        const char* box = "Entry not acceptable";
    } cases[] = {
        {"2T.00", 1, 1, nullptr, 0},
        {"5,00", 1, 1, nullptr, 0},
        {"5=", 1, 1, nullptr, 0},
        {"5.0.0", 1, 1, nullptr, 0},
        {"4..50", 1, 1, nullptr, 0},
        {".", 1, 1, nullptr, 0},
        {"*D3", 1, 1, nullptr, 0},  // a share of no amount
        {"450*D3X", 0, 1, nullptr, 0},
        {"450*DX", 0, 1, nullptr, 0},
        {"450D3", 0, 1, nullptr, 0},
        {"450*d3", 0, 1, nullptr, 0},
        {" 450", 0, 1, nullptr, 0},
        {"-450", 0, 1, nullptr, 0},
        {"-4.50", 1, 1, nullptr, 0},
        // An amount that pays nothing is no tender (it said "Excess tendering" before).
        {"0", 1, 1, nullptr, 0},
        {"0", 0, 1, nullptr, 0},
        {"0.00", 1, 1, nullptr, 0},
        {"000", 0, 1, nullptr, 0},
        {"0.", 1, 1, nullptr, 0},
        {"0*D2", 1, 1, nullptr, 0},
        {"0.01*D3", 1, 1, nullptr, 0},  // less than a cent each
        {"0", 1, 9, nullptr, 0},
        {"1", 0, 1, "    0.01", 0},  // a cent is a tender: 4.49 still due
        {"QWERTY", 0, 1, nullptr, 0},
        {"", 1, 1, "    4.50", 0},  // nothing typed: the balance
        {"5", 1, 1, "    5.00", 0.50},
        {"5.00", 1, 1, "    5.00", 0.50},
        {"5.", 1, 1, "    5.00", 0.50},
        {".50", 1, 1, "    0.50", 0},  // 4.00 still due
        {"20", 1, 1, "   20.00", 15.50},
        {"13.50*D3", 1, 1, "    4.50", 0},
        {"30.00*D3", 1, 1, "   10.00", 5.50},
        {"9.00*D2", 1, 1, "    4.50", 0},
        {"9.00*D0", 1, 1, "    9.00", 4.50},
        {"9.00*D1", 1, 1, "    9.00", 4.50},
        // Change above 100.00 is a manager's.
        {"120", 1, 1, nullptr, 0, "ExcessChange--SeeMgr"},
        {"120", 1, 9, "  120.00", 115.50},
        // Without the decimal-entry option an amount without a point is in cents.
        {"500", 0, 1, "    5.00", 0.50},
        {"5", 0, 1, "    0.05", 0},  // 4.45 still due
        {"5.00", 0, 1, "    5.00", 0.50},
        {"1350*D3", 0, 1, "    4.50", 0},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // What the key screen passes besides digits and the point, and the on-screen keyboard's
    // letters and comma, after a digit.
    static const std::string others = "TU=?%;^+ ,ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> typed_others;
    for (char c : others) typed_others.push_back(std::string("5") + c);
    for (const std::string& t : typed_others) all.push_back(Case{t.c_str(), 1, 1, nullptr, 0});
    for (const Case& c : all) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\", decimal entry " +
                     std::to_string(c.decimal_entry) + ", level " + std::to_string(c.level));
        engine.state.check.line_count = 0;
        engine.state.order.header[39] = ' ';
        std::memset(engine.state.order.header + 69, ' ', 8);
        engine.state.tender.settings.decimal_entry = c.decimal_entry;
        engine.state.order.employee_level = c.level;
        check_of({"    4.50"});
        engine.seams.log.clear();
        const int status = tender(c.typed + std::string(kCash));
        const bool change_shown = line1_showed("Cash CHANGE");
        if (c.tendered == nullptr) {
            EXPECT_EQ(status, -1) << "the screen waits for another entry";
            EXPECT_EQ(line_count(), 1);
            ASSERT_FALSE(boxes().empty());
            EXPECT_EQ(boxes().back().substr(0, 20), c.box);
            EXPECT_FALSE(change_shown);
            EXPECT_EQ(engine.seams.log.count("open_cash_drawer"), 0);
            EXPECT_NE(engine.state.order.header[39], '1');
            EXPECT_NEAR(engine.state.check_totals.totals.AmountDue, 4.50, 1e-9);
            continue;
        }
        ASSERT_EQ(line_count(), 2);
        EXPECT_EQ(columns(2, 70, 77), c.tendered);
        double tendered = 0;
        std::sscanf(c.tendered, "%lf", &tendered);
        const bool paid = tendered > 4.495;
        EXPECT_EQ(status, paid ? 2 : -1);
        EXPECT_EQ(engine.state.order.header[39] == '1', paid);
        EXPECT_EQ(change_shown, c.change > 0);
        if (paid) {
            double change = -1;
            std::sscanf(std::string(engine.state.order.header + 69, 8).c_str(), "%lf", &change);
            EXPECT_NEAR(change, c.change, 1e-9) << "the closed order's change";
            EXPECT_GE(engine.seams.log.count("open_cash_drawer"), 1);
        } else {
            EXPECT_NEAR(engine.state.check_totals.totals.AmountDue, 4.50 - tendered, 1e-9);
        }
    }
    engine.state.tender.settings.decimal_entry = 0;
    engine.state.order.employee_level = 0;
    // A media key takes the typed amount the same way.
    TestItem check{"94101", "Check", 0};  // after the fixture's codes: the tables keep them ascending
    check.item_class = 1;
    add_item(check, 2);
    for (const Case& c : {Case{"2T.00", 0, 1, nullptr, 0}, Case{"000", 0, 1, nullptr, 0},
                          Case{"5.00", 0, 1, "    5.00", 0.50}}) {
        SCOPED_TRACE(std::string("media key, typed ") + c.typed);
        engine.state.check.line_count = 0;
        engine.state.order.header[39] = ' ';
        check_of({"    4.50"});
        const int status = tender(c.typed + ItemRoadTest::preset(2));
        if (c.tendered == nullptr) {
            EXPECT_EQ(line_count(), 1);
            EXPECT_EQ(boxes().back().substr(0, 20), "Entry not acceptable");
            continue;
        }
        EXPECT_EQ(status, 2);
        ASSERT_EQ(line_count(), 2);
        EXPECT_EQ(columns(2, 31, 35), "94101");
        EXPECT_EQ(columns(2, 70, 77), c.tendered);
    }
}

// A gift card tender asks the dialog to redeem the amount tendered before its line is written;
// a redemption cancelled at the dialog or declined pays nothing: no line, the check still owes
// its 20.00 and stays open until CLEAR.
TEST_F(TenderTest, AGiftCardTenderPaysOnlyWhatTheCardRedeemed) {
    TestItem gift{"97391", "GiftCard", 0};
    gift.item_class = 1;
    add_item(gift, 2);
    struct Case {
        const char* name;
        char kind;             // the answer's kind: 'g' a gift card, anything else cancelled
        const char* response;  // 78: declined
        bool paid;
    } cases[] = {
        {"redeemed", 'g', "73", true},
        {"declined", 'g', "78", false},
        {"cancelled", ' ', "  ", false},
        {"an answer of another kind", 'x', "73", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        engine.state.order.header[39] = ' ';
        check_of({"   20.00"});
        bridge.on_request = [&c](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code != shell::REQ_GIFT_CARD_DIALOG) return;
            std::string reply(200, ' ');
            reply[9] = c.kind;
            reply.replace(64, 24, "   50.00   20.00   30.00");
            reply.replace(98, 2, c.response);
            b.put_bridge_text(reply.data(), reply.size());
        };
        const int status = tender("2000" + ItemRoadTest::preset(2) + (c.paid ? "" : kClear));
        bridge.on_request = nullptr;
        const auto asked = bridge.calls_of(shell::REQ_GIFT_CARD_DIALOG);
        ASSERT_EQ(asked.size(), 1u);
        // The partial redemption of 20.00 for order 000777.
        EXPECT_EQ(asked[0].text.substr(3, 6), "000777");
        EXPECT_EQ(asked[0].text.substr(15, 8), "   20.00");
        EXPECT_EQ(asked[0].text[24], '1');
        if (c.paid) {
            EXPECT_EQ(status, 2);
            ASSERT_EQ(line_count(), 2);
            EXPECT_EQ(columns(2, 31, 35), "97391");
            EXPECT_EQ(columns(2, 70, 77), "   20.00");
            EXPECT_EQ(engine.state.order.header[39], '1');
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(line_count(), 1);
            EXPECT_NEAR(engine.state.check_totals.totals.AmountDue, 20.00, 1e-9);
            EXPECT_NE(engine.state.order.header[39], '1');
        }
    }
}

// The automatic gratuity charges the guest: 15 % on a 100.00 check makes 115.00 due; CASH with
// nothing typed pays 115.00 with no change, 120.00 typed gives 5.00 change. (It was counted as
// paid: 85.00 due.)
TEST_F(TenderTest, TheGratuityIsDueOnTopOfTheCheck) {
    struct Case {
        const char* typed;
        const char* cash;
        const char* change;  // the closed order's
    } cases[] = {{"", "  115.00", "    0.00"}, {"120.00", "  120.00", "    5.00"}};
    engine.state.facility.loaded.option_words[(214 - 150) / 2] = 15;  // terminal options 214
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        engine.state.check.line_count = 0;
        engine.state.order.header[39] = ' ';
        tender::add_gratuity_line(engine, 0);
        ASSERT_EQ(line_count(), 1);
        put_line(2, "11001", "  100.00", '1');
        refresh_check_totals(engine, 0);
        EXPECT_EQ(tender(c.typed + std::string(kCash)), 2);
        EXPECT_EQ(columns(1, 31, 35), "99998");
        EXPECT_EQ(columns(1, 70, 77), "   15.00");
        EXPECT_TRUE(line1_showed("Balance Due   115.00"));
        ASSERT_EQ(line_count(), 3);
        EXPECT_EQ(columns(3, 31, 35), "91101");
        EXPECT_EQ(columns(3, 70, 77), c.cash);
        EXPECT_EQ(line1_showed("Cash CHANGE"), std::string(c.change) != "    0.00");
        const std::string h(engine.state.order.header, 128);
        EXPECT_EQ(h[39], '1');
        EXPECT_EQ(h.substr(45, 8), "  100.00");
        EXPECT_EQ(h.substr(69, 8), c.change);
    }
}

// Cash refused: tendering restricted, a card line pending, two split checks; each says why and
// the screen stays, to be left with CLEAR (status 0), the preset panel and the list restored.
TEST_F(TenderTest, CashRefusedAndClearLeavesWithTheScreenRestored) {
    struct Case {
        const char* name;
        std::function<void()> set_up;
        const char* box;
    } cases[] = {
        {"restricted", [&] { engine.state.tender.settings.restricted = 1; }, "Tendering restricted"},
        {"card line pending",
         [&] {
             std::string card(128, ' ');
             card[8] = '1';
             card[26] = '1';
             card.replace(30, 5, "96101");
             card.replace(45, 16, "4111111111111111");
             card.replace(69, 8, "    5.00");
             card[79] = '6';
             engine.state.tables.write(Role::kCheckLines, 2, card.data());
             engine.state.check.line_count = 2;
             refresh_check_totals(engine, 0);
         },
         "No-CASH-when CC Open"},
        {"two split checks",
         [&] {
             check_of({"   10.00", "    5.00"}, '2');
         },
         "Tender multiple cks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.tender.settings = TenderSettings{};
        engine.state.check.line_count = 0;
        check_of({"   10.00"});
        c.set_up();
        const int lines = line_count();
        engine.state.presets.half = 1;
        engine.seams.log.clear();
        // The card line's alarm waits for CLEAR first.
        const std::string keys = std::string(c.box[0] == 'N' ? kClear : "") + "1000" + kCash + kClear;
        EXPECT_EQ(tender(keys), 0);
        EXPECT_EQ(line_count(), lines);
        const auto shown = boxes();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().substr(0, std::strlen(c.box)), c.box);
        EXPECT_EQ(engine.state.presets.half, 1);
        EXPECT_EQ(bridge.count(shell::REQ_LIST_REDRAW), 1);
        EXPECT_EQ(engine.seams.log.count("show_preset_panel"), 1);
        EXPECT_NE(engine.state.order.header[39], '1');
    }
}

// A refund (a negative subtotal) needs the refund option or a level-9 operator.
TEST_F(TenderTest, ARefundWithoutOptionOrManagerIsRefused) {
    struct Case {
        std::int16_t option;
        std::int16_t level;
        bool refused;
    } cases[] = {{0, 1, true}, {2, 1, false}, {0, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option * 10 + c.level);
        engine.state.check.line_count = 0;
        check_of({"  -10.00"});
        engine.state.tender.settings.refund_option = c.option;
        engine.state.order.employee_level = c.level;
        const int status = tender(kClear);
        EXPECT_EQ(status, 0);
        const auto shown = boxes();
        EXPECT_EQ(!shown.empty() && shown.back().substr(0, 20) == "-SALES  Manager Rqrd", c.refused);
    }
}

// A change below half a cent is no change.
TEST_F(TenderTest, ABalanceOfLessThanHalfACentShowsNoChange) {
    for (double due : {-0.004, -0.006}) {
        SCOPED_TRACE(due);
        bridge.clear_calls();
        engine.state.check.line_count = 1;
        engine.state.check_totals.totals.AmountDue = due;
        std::uint16_t status = 0;
        close_tendered_check(engine, status);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(line1_showed("Cash CHANGE"), due < -0.005);
        EXPECT_EQ(std::string(engine.state.order.header + 69, 8), due < -0.005 ? "    0.01" : "    0.00");
    }
}

// The closing's 40-character text with the order number goes to the customer display's mirror
// of a check type 4.
TEST_F(TenderTest, TheCustomerDisplayMirrorTakesTheTenderTextForCheckTypeFour) {
    for (std::int16_t type : {1, 4}) {
        SCOPED_TRACE(type);
        bridge.clear_calls();
        engine.state.writer.check_type = type;
        engine.state.check.line_count = 1;
        engine.state.check_totals.totals.AmountDue = 0;
        std::uint16_t status = 0;
        close_tendered_check(engine, status);
        const auto mirror = bridge.calls_of(shell::REQ_CUSTOMER_DISPLAY_OPEN);
        ASSERT_EQ(mirror.size(), type == 4 ? 1u : 0u);
        if (type == 4) {
            EXPECT_EQ(mirror[0].text, "  000777 Tender " + std::string(22, '.') + "  ");
        }
    }
}

// Media keys hand their tenders on by kind: a card to the card tender record exchange, a check
// by card to the bank funds check, a room charge to its posting by sub-kind, a charge media to
// the choice of the account (which, until accounts are built, charges nothing: no line).
TEST_F(TenderTest, MediaKeysHandTheirTendersOnByKind) {
    struct Case {
        const char* name;
        const char* code;
        int kind;
        int sub_kind;
        const char* seam;
        std::vector<long> args;
        bool written;
        // A card line waits for its authorization, a room charge for its posting (which the
        // routine left unbuilt here never makes): the check stays open.
        int status;
    } cases[] = {
        // In the order of their codes: the item tables keep codes ascending.
        {"room charge, sub-kind 1", "95101", 5, 1, "post_room_charge", {2}, true, 0},
        {"room charge", "95102", 5, 0, "post_room_charge_tender", {}, true, 0},
        {"card", "96101", 6, 0, "exchange_card_tender_record", {2}, true, 0},
        {"check by card", "96102", 6, 1, "check_bank_funds", {}, true, 0},
        {"charge media", "98101", 8, 0, "select_charge_account", {1}, false, 0},
    };
    int preset = 2;
    for (const Case& c : cases) {
        TestItem media{c.code, c.name, 0};
        media.item_class = 2;
        media.kind = c.kind;
        media.mark_flag = c.sub_kind;
        add_item(media, preset++);
    }
    preset = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        check_of({"   10.00"});
        engine.seams.log.clear();
        // A room charge asks for the room or folio: CLEAR there leaves the line unposted, and a
        // second CLEAR the tender screen.
        const std::string leave = c.kind == 5 ? std::string(kClear) + kClear : c.status == 0 ? kClear : "";
        EXPECT_EQ(tender("1000" + ItemRoadTest::preset(preset++) + leave), c.status);
        EXPECT_EQ(engine.seams.log.count(c.seam), 1);
        for (const auto& call : engine.seams.log.calls()) {
            if (call.name == c.seam) {
                EXPECT_EQ(call.args, c.args);
            }
        }
        ASSERT_EQ(line_count(), c.written ? 2 : 1);
        if (!c.written) continue;
        EXPECT_EQ(columns(2, 31, 35), c.code);
        EXPECT_EQ(check_line(2)[79], static_cast<char>('0' + c.kind));
        EXPECT_EQ(columns(2, 70, 77), "   10.00");
    }
}

// The tender keys are those of the page shown. A group's key opens the group's page on the tender
// screen as it does on the order screen, and a media on that page tenders: the drinks page shown
// when TOTAL was touched, its "Burgers" key opens the burgers page, whose voucher pays the 10.00.
// The own set (another group's) holds no media at the voucher's place, and, in the second case,
// the burgers key in the place of the drinks page's.
TEST_F(TenderTest, AGroupKeyOpensItsPageAndTheMediaThereTenders) {
    // The index in the order of its codes, as the load leaves it: the group header first.
    engine.state.items.plu_count = 0;
    TestItem burgers{"100", "&Burgers", 0};
    burgers.group = 1;
    const std::int16_t burgers_entry = add_item(burgers);
    add_item({"11001", "BURGER", 1000});
    TestItem cash{"91101", "Cash", 0};
    cash.item_class = 1;
    add_item(cash);
    TestItem voucher{"91501", "Voucher", 0};
    voucher.item_class = 3;
    const std::int16_t voucher_entry = add_item(voucher);
    constexpr int kVoucherKey = 5;
    constexpr int kGroupKey = 41;
    install_panel_routines(engine);  // the program load's: the preset pages as the panel shows them
    for (const bool own_set_has_the_group_key : {false, true}) {
        SCOPED_TRACE(own_set_has_the_group_key ? "own set with the group key" : "own set without");
        ItemTables& t = engine.state.items;
        t.group_count = 2;
        t.groups[0] = PresetGroup{};
        t.groups[0].number = 7;
        if (own_set_has_the_group_key) t.groups[0].keys[kGroupKey - 1] = burgers_entry;
        t.groups[1] = PresetGroup{};
        t.groups[1].number = 1;
        t.groups[1].keys[kVoucherKey - 1] = voucher_entry;
        t.groups[2] = PresetGroup{};
        t.groups[2].number = 5;
        t.groups[2].keys[kGroupKey - 1] = burgers_entry;
        for (auto& code : engine.state.keys.preset_codes) std::memset(code, ' ', sizeof code);
        if (own_set_has_the_group_key) std::memcpy(engine.state.keys.preset_codes[kGroupKey - 1], "100  ", 5);
        t.layout = t.groups[2].keys;
        t.layout_group = 5;
        engine.state.presets.page_set = 5;
        engine.state.presets.half = 1;
        engine.state.check.line_count = 0;
        check_of({"   10.00"});
        EXPECT_EQ(tender(ItemRoadTest::preset(kGroupKey) + "1000" + ItemRoadTest::preset(kVoucherKey)), 2);
        for (const std::string& b : boxes()) {
            EXPECT_NE(b.substr(0, 20), "PLUcode not in table");
        }
        EXPECT_EQ(t.layout_group, 1);
        ASSERT_EQ(line_count(), 2);
        EXPECT_EQ(columns(2, 31, 35), "91501");
        EXPECT_EQ(columns(2, 70, 77), "   10.00");
    }
}

// A card whose form gave its request up before the answer waits on its line with its card (no
// amount of its own yet, not processed). A card touched then takes that line up again, so that
// the late answer is that card's: the card form is opened on that line, no second card line is
// written, and cash stays refused while the card may be charged. A card line that was approved,
// or one without a card, is no such line.
TEST_F(TenderTest, ACardTouchedWhileACardWaitsForItsAnswerTakesThatCardUp) {
    TestItem card{"96101", "Card", 0};
    card.item_class = 3;
    card.kind = 6;
    add_item(card, 2);
    struct Case {
        const char* name;
        const char* number;
        char processed;
        const char* first_amount;
        int line_taken_up;  // 0: a new line is written for the card
    } cases[] = {
        {"a card given up", "4111111111111111", ' ', "        ", 2},
        {"an approved card waiting for its tip", "4111111111111111", '1', "        ", 0},
        {"a line without a card", "                ", ' ', "        ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        check_of({"   10.00"});
        std::string waiting(128, ' ');
        waiting[8] = '1';
        waiting[26] = '1';
        waiting[27] = 'z';
        waiting.replace(30, 5, "96101");
        waiting.replace(36, 8, "Card    ");
        waiting.replace(45, 16, c.number);
        waiting.replace(61, 8, c.first_amount);
        waiting.replace(69, 8, "   10.00");
        waiting[79] = '6';
        waiting[81] = c.processed;
        waiting.replace(82, 6, "RRRRRR");
        engine.state.tables.write(Role::kCheckLines, 2, waiting.data());
        engine.state.check.line_count = 2;
        refresh_check_totals(engine, 0);
        engine.state.cards.exchange.line = 0;
        engine.seams.log.clear();
        // A card waiting sounds the alarm until CLEAR on the way in.
        const bool alarm = c.first_amount[5] != '.' && c.number[0] != ' ';
        const int status = tender((alarm ? kClear : "") + std::string(c.line_taken_up > 0 ? kCash : "") +
                                  ItemRoadTest::preset(2) + kClear);
        if (c.line_taken_up > 0) {
            EXPECT_EQ(status, 0);
            EXPECT_FALSE(boxes().empty());
            if (!boxes().empty()) {
                EXPECT_EQ(boxes()[0].substr(0, 20), "No-CASH-when CC Open");
            }
        }
        EXPECT_EQ(engine.seams.log.count("exchange_card_tender_record"), 1);
        // The line the card form was opened on (the record's line number, 3 digits at 132).
        const auto forms = bridge.calls_of(shell::REQ_CREDIT_CARD_DIALOG);
        ASSERT_EQ(forms.size(), 1u);
        EXPECT_EQ(forms[0].raw.substr(132, 3), c.line_taken_up > 0 ? "002" : "003");
        EXPECT_EQ(line_count(), c.line_taken_up > 0 ? 2 : 3);
    }
}

// A media line carries its media's group at 98, as item lines carry theirs: a card media of group
// 9999 is the one whose lines are approved at the terminal.
TEST_F(TenderTest, AMediaLineCarriesItsMediasGroup) {
    TestItem card{"96101", "LocalCrd", 0};
    card.item_class = 2;
    card.kind = 6;
    card.group = 9999;
    add_item(card, 2);
    check_of({"   10.00"});
    tender("1000" + ItemRoadTest::preset(2) + kClear);
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(check_line(2).substr(98, 4), "9999");
}

// Where item lines keep their record number, a media line carries the tender's own value, but
// only for a class-2 tender; an item line keeps its record number whatever the tender.
TEST_F(TenderTest, AClassTwoMediaLineCarriesTheTendersValue) {
    struct Case {
        const char* name;
        const char* code;
        std::int16_t tender_class;
        const char* at_122;
    } cases[] = {
        {"class 2 media", "93101", 2, "A7Q2"},
        {"class 1 media", "91101", 1, "    "},
        {"class 3 media", "91101", 3, "    "},
        {"item under a class 2 tender", "11001", 2, "0042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        TenderEntry& t = engine.state.tender.entry;
        t = TenderEntry{};
        t.tender_class = c.tender_class;
        std::memcpy(t.value, "A7Q2", 4);
        engine.state.item.current_entry = 42;
        char* entry = engine.state.item.entry;
        std::memset(entry, ' ', ItemEntryRecord::kSize);
        entry[ItemEntryRecord::kSplit] = '1';
        entry[ItemEntryRecord::kCount] = '1';
        std::memcpy(entry + ItemEntryRecord::kCode, c.code, 5);
        std::memcpy(entry + ItemEntryRecord::kAmount, "    5.00", 8);
        std::int16_t written = -1;
        add_check_line(engine, written);
        ASSERT_EQ(written, kLineWritten);
        ASSERT_EQ(line_count(), 1);
        EXPECT_EQ(columns(1, 123, 126), c.at_122);
        EXPECT_EQ(columns(1, 127, 128), "\r\n");
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// With printing on, the closing of a cash tender dispatches the settled check's slip (code 0, the
// current check, the customer's copy); with the terminal's printing switched off nothing is.
TEST_F(TenderTest, ACashTenderDispatchesItsCheckSlipWhenTheSlipsAreOn) {
    for (const std::int16_t print_checks : {1, 0}) {
        SCOPED_TRACE(print_checks);
        engine.state.check.line_count = 0;
        std::memset(engine.state.order.header + 39, ' ', 1);
        engine.state.terminal.print_switches[0] = print_checks;
        check_of({"   12.34"});
        engine.seams.log.clear();
        std::vector<std::vector<long>> slips;
        engine.state.receipt.check_slip_body = [&slips](Engine& e, std::int16_t code) {
            slips.push_back({code, e.state.check.current_check, e.state.receipt.state.copy_kind});
            print_check_slip_body(e, code);
        };
        bridge.clear_calls();
        EXPECT_EQ(tender(std::string("2000") + kCash), 2);
        std::string tape;
        for (const auto& c : bridge.calls_of(shell::REQ_PRINT)) tape += c.raw.substr(0, c.value);
        if (print_checks == 1) {
            EXPECT_EQ(slips, (std::vector<std::vector<long>>{{0, 1, 1}}));
            // The slip on paper: its item, its cash line, the change and the cut.
            EXPECT_NE(tape.find("12.34"), std::string::npos) << tape;
            EXPECT_NE(tape.find("20.00-"), std::string::npos) << tape;
            EXPECT_NE(tape.find("Cash CHANGE     7.66"), std::string::npos) << tape;
            EXPECT_EQ(tape.substr(tape.size() - 4),
                      "\r\n\x1b"
                      "8")
                << "the cut ends it";
        } else {
            EXPECT_TRUE(slips.empty());
            EXPECT_EQ(tape, "");
        }
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// CLASSIC 8.95 and DOUBLE 12.50 on check 1, STEAK 10.00 on check 2, taxed at 8.25 %: check 1
// owes 21.45 + 1.77 = 23.22, check 2 10.00 + .83 = 10.83, the order 34.05 (each check's lines
// here carry its amount with the tax). A card on the split
// order pays the current check: without an amount it takes what that check still owes, and an
// amount above that is refused ("Excess tendering") before the card line is written and the card
// asked for. Cards waiting for their amount and tip count as paid on their check. A check that
// owes nothing more leaves the next card to the next check that owes.
class SplitCardTenderTest : public TenderTest {
  protected:
    SplitCardTenderTest() {
        TestItem card{"96101", "Card", 0};
        card.item_class = 3;
        card.kind = 6;
        add_item(card, 2);
    }

    // A card line of a check: verified (its tip at 61) or waiting for its amount and tip.
    void card_line(int n, const char* amount, bool verified, char split = '1') {
        put_line(n, "96101", amount, ' ', '6', split);
        std::string l = check_line(n);
        l[27] = 'Z';
        l.replace(36, 8, "Card    ");
        l.replace(45, 16, "4111111111111111");
        if (verified) l.replace(61, 8, "    0.00");
        l[81] = '1';
        engine.state.tables.write(Role::kCheckLines, n, l.data());
    }
};

TEST_F(SplitCardTenderTest, ACardPaysTheCurrentCheckAndNoMoreThanItOwes) {
    struct Paid {
        const char* amount;
        bool verified;
    };
    struct Case {
        const char* name;
        std::vector<Paid> paid;  // card lines of check 1 before
        std::string typed;       // in cents, before the Card key
        const char* written;     // the new card line's amount; nullptr: refused
        char split;              // its check
    } cases[] = {
        {"nothing paid, no amount: check 1's due", {}, "", "   23.22", '1'},
        {"nothing paid, 10.83", {}, "1083", "   10.83", '1'},
        {"nothing paid, check 1's due typed", {}, "2322", "   23.22", '1'},
        {"nothing paid, a cent over check 1", {}, "2323", nullptr, '1'},
        {"nothing paid, the whole order", {}, "3405", nullptr, '1'},
        {"10.83 paid, no amount: the rest of check 1", {{"   10.83", true}}, "", "   12.39", '1'},
        {"10.83 paid, check 1's due again", {{"   10.83", true}}, "2322", nullptr, '1'},
        {"10.83 paid, a cent over the rest", {{"   10.83", true}}, "1240", nullptr, '1'},
        {"a card waiting for its tip pays check 1", {{"   10.83", true}, {"   12.39", false}}, "1239", nullptr, '1'},
        {"check 1 paid, no amount: check 2's due", {{"   23.22", true}}, "", "   10.83", '2'},
        {"check 1 paid, a cent over check 2", {{"   23.22", true}}, "1084", nullptr, '2'},
        {"check 1 paid, part of check 2", {{"   23.22", true}}, "1000", "   10.00", '2'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        put_line(1, "11001", "    9.69", '1', ' ', '1');
        put_line(2, "11004", "   13.53", '1', ' ', '1');
        put_line(3, "11013", "   10.83", '1', ' ', '2');
        int n = 3;
        for (const Paid& p : c.paid) card_line(++n, p.amount, p.verified);
        refresh_check_totals(engine, 0);
        engine.state.check.current_check = 1;
        engine.seams.log.clear();
        // A card waiting for its amount and tip sounds the alarm until CLEAR on the way in.
        bool waiting = false;
        for (const Paid& p : c.paid) waiting = waiting || !p.verified;
        tender((waiting ? kClear : "") + c.typed + ItemRoadTest::preset(2) + kClear);
        int excess = 0;
        for (const std::string& b : boxes())
            if (b.rfind("Excess tendering", 0) == 0) ++excess;
        if (c.written == nullptr) {
            EXPECT_EQ(line_count(), n);
            EXPECT_EQ(excess, 1);
            EXPECT_EQ(engine.seams.log.count("exchange_card_tender_record"), 0);
            continue;
        }
        ASSERT_EQ(line_count(), n + 1);
        EXPECT_EQ(excess, 0);
        EXPECT_EQ(columns(n + 1, 70, 77), c.written);
        EXPECT_EQ(check_line(n + 1)[26], c.split);
        EXPECT_EQ(engine.seams.log.count("exchange_card_tender_record"), 1);
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// Three checks: CLASSIC 8.95 + .74 tax = 9.69, DOUBLE 12.50 + 1.03 = 13.53, STEAK 10.00 + .83 =
// 10.83 (each check's line carries its amount with the tax). The card pays the check that is
// current, whichever it is.
TEST_F(SplitCardTenderTest, OnThreeChecksTheCardPaysTheCurrentOne) {
    struct Case {
        const char* name;
        std::int16_t current;
        const char* paid;     // a verified card of the current check before; nullptr: none
        std::string typed;
        const char* written;  // nullptr: refused
        char split;
    } cases[] = {
        {"check 1, no amount", 1, nullptr, "", "    9.69", '1'},
        {"check 1, 10.00", 1, nullptr, "1000", nullptr, '1'},
        {"check 2, 5.00", 2, nullptr, "500", "    5.00", '2'},
        {"check 2 after 5.00, no amount", 2, "    5.00", "", "    8.53", '2'},
        {"check 2 after 5.00, 8.54", 2, "    5.00", "854", nullptr, '2'},
        {"check 3, no amount", 3, nullptr, "", "   10.83", '3'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        put_line(1, "11001", "    9.69", '1', ' ', '1');
        put_line(2, "11004", "   13.53", '1', ' ', '2');
        put_line(3, "11013", "   10.83", '1', ' ', '3');
        int n = 3;
        if (c.paid != nullptr) card_line(++n, c.paid, true, static_cast<char>('0' + c.current));
        refresh_check_totals(engine, 0);
        engine.state.check.current_check = c.current;
        engine.seams.log.clear();
        tender(c.typed + ItemRoadTest::preset(2) + kClear);
        if (c.written == nullptr) {
            EXPECT_EQ(line_count(), n);
            ASSERT_FALSE(boxes().empty());
            EXPECT_EQ(boxes()[0].rfind("Excess tendering", 0), 0u);
            EXPECT_EQ(engine.seams.log.count("exchange_card_tender_record"), 0);
            continue;
        }
        ASSERT_EQ(line_count(), n + 1);
        EXPECT_EQ(columns(n + 1, 70, 77), c.written);
        EXPECT_EQ(check_line(n + 1)[26], c.split);
    }
}

}  // namespace
}  // namespace pos::engine
