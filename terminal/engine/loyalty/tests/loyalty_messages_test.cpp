// The loyalty host's messages as the host reads them: the 128 characters of each kind for one
// check, the lines each kind leaves out, where the entries stop, and nothing at all while the
// loyalty program is off.
#include "terminal/engine/loyalty/loyalty_messages.h"

#include <cstring>
#include <string>

#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/tender/tender_seams.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

class LoyaltyMessageTest : public ItemRoadTest {
  protected:
    LoyaltyMessageTest() {
        program(1);
        std::memcpy(engine.state.order.header + 20, "123456", 6);
        std::memcpy(engine.state.loyalty.customer, " 1234567", 8);
        // The check: two items (one of two), a void item, a coupon and the charge media paying it.
        put_line(1, "10001", "    5.00", '1');
        put_line(2, "10002", "    6.00", '1');
        quantity(2, "    2.00");
        put_line(3, "10003", "    2.50", '1');
        mark(3, 29, 'V');
        put_line(4, "40001", "   -1.00", '1', 'c');
        put_line(5, "93101", "   10.80", '1', '8');
    }

    void program(std::int16_t on) {
        engine.state.facility.loaded.option_words[(parameter_record::kOptionLoyaltyProgram - 150) / 2] = on;
    }
    void mark(int n, int column, char c) {
        std::string l = check_line(n);
        l[static_cast<std::size_t>(column)] = c;
        engine.state.tables.write(Role::kCheckLines, n, l.data());
    }
    void quantity(int n, const std::string& q8) {
        std::string l = check_line(n);
        l.replace(60, 8, q8);
        engine.state.tables.write(Role::kCheckLines, n, l.data());
    }
    std::string message(std::int16_t kind) {
        char m[128];
        EXPECT_TRUE(build_loyalty_message(engine, kind, m));
        return std::string(m, 128);
    }
    // The text, blanks to 126, CR LF.
    static std::string framed(const std::string& text) {
        std::string m = text;
        m.resize(126, ' ');
        return m + "\r\n";
    }
};

TEST_F(LoyaltyMessageTest, EachKindsCharactersForOneCheck) {
    engine.state.check_totals.totals.SubTotal = 10.00;
    engine.state.check_totals.totals.TaxTotal = 0.80;
    engine.state.check_totals.totals.AmountDue = 0.00;
    struct Case {
        std::int16_t kind;
        std::string expected;
    } cases[] = {
        // Items: item, two-digit quantity, '|'; the void line left out.
        {1, framed("25123456 16:43:50     1234567 |1000101|1000202|")},
        {10, framed("22123456 16:43:50     1234567 |1000101|1000202|")},
        // The coupon: item and amount.
        {7, framed("28123456 16:43:50     1234567 |40001   -1.00")},
        // The charge media: item, '|', amount.
        {8, framed("27123456 16:43:50     1234567 |93101|   10.80")},
        // No stored-value line: the header as its template has it.
        {9, framed("27123456 16:43:50     1234567 |97301cc ")},
        {2, framed("1T123456" + std::string(32, '1'))},
        {5, framed("1R123456" + std::string(32, '1'))},
        // The order's total and balance at the clock's 10:00, the check not closed yet.
        {4, framed("1H123456 10:00:00    10.80")},
        {6, framed("1B123456 10:00:00     0.00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(message(c.kind), c.expected);
    }
    // Once the check is closed its total carries 'C' at position 40.
    engine.state.tender.close_flag = '1';
    EXPECT_EQ(message(4), framed("1H123456 10:00:00    10.80" + std::string(13, ' ') + "C"));
    char m[128];
    EXPECT_FALSE(build_loyalty_message(engine, 0, m));
    EXPECT_FALSE(build_loyalty_message(engine, 11, m));
}

TEST_F(LoyaltyMessageTest, StoredValueLinesOfTheBankCodeAndTheLastLinesRecord) {
    put_line(6, "97101", "    2.00", '1', 'b');
    put_line(7, "97102", "    3.00", '1', 'b');  // another code
    put_line(8, "97101", "    4.00", '1', '8');  // another type
    EXPECT_EQ(message(9), framed("27123456 16:43:50     1234567 |97101|    2.00"));

    // Kind 3: the last line, at the hour and minute it was entered, with the item's long text.
    TestItem burger{"10001", "BURGER", 500};
    burger.description = "Big Burger With Cheese";
    const std::int16_t index = add_item(burger);
    put_line(9, "10001", "    5.00", '1');
    std::string l = check_line(9);
    l.replace(4, 4, "1405");
    l.replace(36, 8, "BURGER  ");
    l.replace(122, 4, "000" + std::to_string(index));
    engine.state.tables.write(Role::kCheckLines, 9, l.data());
    std::string expected = "1 123456 14:05:00    10001 BURGER      Big Burger With Cheese  ";
    expected.resize(66, ' ');
    EXPECT_EQ(message(3), framed(expected));
    mark(9, 29, 'V');
    expected[36] = 'V';
    EXPECT_EQ(message(3), framed(expected));
}

TEST_F(LoyaltyMessageTest, EntriesStopWhereTheNextWouldPassTheirEnd) {
    engine.state.check.line_count = 0;
    for (int n = 1; n <= 14; ++n) put_line(n, "1" + std::to_string(1000 + n), "    1.00", '1');
    // Kind 1: ten entries (positions 32-111); kind 10: eleven (32-119).
    const std::string one = message(1);
    EXPECT_EQ(one.substr(103, 8), "1101001|");
    EXPECT_EQ(one.substr(111, 15), std::string(15, ' '));
    const std::string ten = message(10);
    EXPECT_EQ(ten.substr(111, 8), "1101101|");
    EXPECT_EQ(ten.substr(119, 9), "       \r\n");
    // Charge media, 14 each: six entries (32-115).
    engine.state.check.line_count = 0;
    for (int n = 1; n <= 8; ++n) put_line(n, "93101", "    1.00", '1', '8');
    const std::string media = message(8);
    EXPECT_EQ(media.substr(101, 14), "93101|    1.00");
    EXPECT_EQ(media.substr(115, 13), std::string(11, ' ') + "\r\n");
}

TEST_F(LoyaltyMessageTest, TheMessageGoesOutWithTheProgramOnlyAndEmptiesThePendingList) {
    bridge.answer(shell::REQ_SOCKET3_EXCHANGE, 24);
    engine.state.loyalty.pending[0] = 5;
    std::int16_t result = -1;
    send_loyalty_message(engine, 8, result);
    EXPECT_EQ(result, 24);
    ASSERT_EQ(bridge.count(shell::REQ_SOCKET3_EXCHANGE), 1);
    EXPECT_EQ(bridge.calls_of(shell::REQ_SOCKET3_EXCHANGE)[0].text, message(8));
    EXPECT_EQ(engine.state.loyalty.pending[0], 0);

    struct Case {
        std::int16_t program;
        std::int16_t kind;
    } refused[] = {{0, 8}, {2, 8}, {1, 0}, {1, 11}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.program * 100 + c.kind);
        bridge.clear_calls();
        program(c.program);
        bridge.answer(shell::REQ_SOCKET3_EXCHANGE, 24);
        result = -1;
        send_loyalty_message(engine, c.kind, result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(bridge.count(shell::REQ_SOCKET3_EXCHANGE), 0);
    }
}

}  // namespace
}  // namespace pos::engine
