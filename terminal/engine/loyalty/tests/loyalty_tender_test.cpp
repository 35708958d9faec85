// The loyalty host at the tender screen: the paid check goes out as its items, coupons, charge
// media and stored-value lines, in that order, while the program is on; a stored-value tender is
// limited to what is left of the customer's funds.
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/tender/tender_seams.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

constexpr char kCash[] = "\x07";

class LoyaltyTenderTest : public ItemRoadTest {
  protected:
    LoyaltyTenderTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        engine.state.facility.totals.TaxRates[0] = 0;
        engine.state.facility.check_service_level = 0;
        add_item({"11001", "BURGER", 1000}, 1);
        TestItem cash{"91101", "Cash", 0};
        cash.item_class = 1;
        add_item(cash);
        TestItem bank{"93101", "BankCard", 0};
        bank.item_class = 1;
        bank.kind = 8;
        add_item(bank, 2);
        std::memcpy(engine.state.order.header + 20, "000777", 6);
        bridge.stop_after_empty_reads(20);
        bridge.answer_always(shell::REQ_SOCKET3_EXCHANGE, 24);
    }

    void program(std::int16_t on) {
        engine.state.facility.loaded.option_words[(parameter_record::kOptionLoyaltyProgram - 150) / 2] = on;
    }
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
    // The customer's funds, as the loyalty key leaves them.
    void funds(double f, double second = 0) {
        engine.state.loyalty.has_funds = 1;
        engine.state.loyalty.funds = f;
        engine.state.loyalty.second_funds = second;
    }
};

TEST_F(LoyaltyTenderTest, APaidCheckGoesOutAsItemsCouponsChargeMediaAndStoredValueWhileTheProgramIsOn) {
    program(1);
    put_line(1, "11001", "   10.00", '1');
    // The loyalty line of the check's customer is no item of the host's.
    put_line(2, "88881", "    0.00", '1', 'w');
    std::memcpy(engine.state.loyalty.customer, " 1234567", 8);
    funds(20.00);
    refresh_check_totals(engine, 0);
    ASSERT_EQ(tender(kCash), 2);
    const auto sent = bridge.calls_of(shell::REQ_SOCKET3_EXCHANGE);
    ASSERT_EQ(sent.size(), 4u);
    const std::vector<std::string> heads = {"22000777", "28000777", "27000777", "27000777"};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(sent[i].text.size(), 128u);
        EXPECT_EQ(sent[i].text.substr(0, 8), heads[i]);
        EXPECT_EQ(sent[i].text.substr(126), "\r\n");
    }
    EXPECT_EQ(sent[0].text.substr(30, 18), "|1100101|" + std::string(9, ' '));
    for (const auto& m : sent) EXPECT_EQ(m.text.substr(21, 8), " 1234567");
    // The customer and the funds were that check's.
    EXPECT_EQ(std::string(engine.state.loyalty.customer, 8), "        ");
    EXPECT_EQ(engine.state.loyalty.has_funds, 0);
    EXPECT_EQ(sent[2].text.substr(31, 8), "93101cc ");  // no charge media on a cash check
    EXPECT_EQ(sent[3].text.substr(31, 8), "97301cc ");

    program(0);
    engine.state.tender.close_flag = ' ';
    engine.state.check.line_count = 0;
    put_line(1, "11001", "   10.00", '1');
    refresh_check_totals(engine, 0);
    ASSERT_EQ(tender(kCash), 2);
    EXPECT_EQ(bridge.count(shell::REQ_SOCKET3_EXCHANGE), 0);
}

TEST_F(LoyaltyTenderTest, AStoredValueTenderIsLimitedToTheFundsLeft) {
    struct Case {
        const char* what;
        double funds;
        double second;
        std::vector<std::string> used;  // stored-value lines already on the check
        bool void_used;
        double entered;
        double taken;
        std::int16_t result;
    } cases[] = {
        {"cut to the funds", 20.00, 0, {}, false, 30.00, 20.00, 0},
        {"with the funds added", 20.00, 5.00, {}, false, 30.00, 25.00, 0},
        {"less what was used", 20.00, 0, {"   10.00"}, false, 30.00, 10.00, 0},
        {"nothing left", 20.00, 0, {"   20.00"}, false, 30.00, 30.00, 1},
        {"more used than there was", 20.00, 0, {"   25.00"}, false, 30.00, 30.00, 1},
        {"added funds left", 20.00, 5.00, {"   20.00"}, false, 30.00, 5.00, 0},
        {"within the funds", 20.00, 5.00, {"   10.00"}, false, 15.00, 15.00, 0},
        {"a void line uses nothing", 20.00, 0, {"   10.00"}, true, 30.00, 20.00, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bridge.clear_calls();
        engine.state.check.line_count = 0;
        int n = 0;
        for (const std::string& a : c.used) {
            put_line(++n, "93101", a, '1', '8');
            if (c.void_used) {
                std::string l = check_line(n);
                l[29] = 'V';
                engine.state.tables.write(Role::kCheckLines, n, l.data());
            }
        }
        funds(c.funds, c.second);
        TenderEntry& t = engine.state.tender.entry;
        t.kind = 8;
        std::memcpy(t.code, "93101", 5);
        t.amount = c.entered;
        std::int16_t result = -1;
        check_bank_funds(engine, result);
        EXPECT_EQ(result, c.result);
        EXPECT_DOUBLE_EQ(t.amount, c.taken);
        EXPECT_EQ(boxes(), c.result == 1 ? std::vector<std::string>{"Exceeded Bank Funds "}
                                         : std::vector<std::string>{});
    }
    // Nothing entered, without funds, and for another tender: nothing is limited.
    engine.state.check.line_count = 0;
    funds(20.00);
    engine.state.tender.entry.amount = 0;
    std::int16_t nothing = -1;
    check_bank_funds(engine, nothing);
    EXPECT_EQ(nothing, 0);
    engine.state.check.line_count = 0;
    TenderEntry& t = engine.state.tender.entry;
    engine.state.loyalty.has_funds = 0;
    t.amount = 30.00;
    std::int16_t result = -1;
    check_bank_funds(engine, result);
    EXPECT_EQ(result, 0);
    EXPECT_DOUBLE_EQ(t.amount, 30.00);
    funds(0);
    std::memcpy(t.code, "96101", 5);
    t.kind = 6;
    check_bank_funds(engine, result);
    EXPECT_EQ(result, 0);
    EXPECT_DOUBLE_EQ(t.amount, 30.00);
}

// At the tender screen: the charge account's choice, which checks the funds, lowers the typed
// 3000 (30.00 without the decimal option) to the 20.00 left, and the line carries it; with
// nothing left no line is written.
TEST_F(LoyaltyTenderTest, TheTenderScreenWritesTheLimitedAmount) {
    order_seams(engine).select_charge_account = [](Engine& e, std::int16_t, std::int16_t& result) {
        check_bank_funds(e, result);
    };
    put_line(1, "11001", "   50.00", '1');
    refresh_check_totals(engine, 0);
    funds(20.00);
    tender("3000" + preset(2));
    ASSERT_EQ(line_count(), 2) << ::testing::PrintToString(boxes());
    EXPECT_EQ(columns(2, 31, 35), "93101");
    EXPECT_EQ(columns(2, 70, 77), "   20.00");
    EXPECT_TRUE(boxes().empty());
    // A charge media settles the check, which takes its customer's funds along.
    EXPECT_EQ(engine.state.loyalty.has_funds, 0);

    // The same 20.00 again: what the check already drew leaves nothing.
    funds(20.00);
    tender("3000" + preset(2));
    EXPECT_EQ(line_count(), 2);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Exceeded Bank Funds "});
}

}  // namespace
}  // namespace pos::engine
