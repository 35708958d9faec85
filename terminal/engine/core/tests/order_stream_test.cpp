// The order stream's records, written by hand from the record layout.
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/core/order_stream.h"

namespace pos::engine {
namespace {

// The fixture fills the header, terminal number and totals that the records draw on. Each test
// then sends a record by its type number and compares the text that reaches the scripted bridge; a
// full record is 66 characters ending in '<'.
class OrderStreamTest : public EngineTest {
  protected:
    OrderStreamTest() {
        engine.state.facility.order_stream_option = 1;
        engine.state.terminal.number = 7;
        // The header starts as 128 blanks, so a field taken from the wrong columns shows up as a
        // gap in the record. The type 4 case reads most of these back: 0915 becomes 09:15:00,
        // followed later by the name, 1001 and 2.
        std::string h(128, ' ');
        h.replace(4, 4, "0915");
        h.replace(20, 6, "000321");
        h.replace(29, 6, "SMITH ");
        h[35] = '2';
        h.replace(94, 4, "1001");
        std::memcpy(engine.state.order.header, h.data(), 128);
        // Were this false, the first send of each test would begin with the filler start instead
        // of its own type.
        engine.state.orders.stream_started = true;  // records after the first
        // Type 4 sends the sum of the two amounts: 12.50 + 1.03 = 13.53.
        engine.state.check_totals.totals.SubTotal = 12.5;
        engine.state.check_totals.totals.TaxTotal = 1.03;
    }

    // Builds a full 128-column check line. The void mark sits in column 29 and the type in column
    // 79, where 'm' makes it a modifier. The quantity must be 8 characters wide, because a shorter
    // one would shift the columns after it.
    std::string item_line(const char* item, char void_mark, const char* quantity, char type = ' ') {
        std::string t(128, ' ');
        t.replace(4, 4, "1042");
        t.replace(20, 6, "000321");
        t[28] = '1';
        t[29] = void_mark;
        t.replace(30, 5, item);
        t.replace(36, 8, "BURGER  ");
        t.replace(60, 8, quantity);
        t[79] = type;
        t.replace(122, 4, "0001");
        return t;
    }

    // The index counts from the last clear_calls and is not checked, so at least i + 1 texts must
    // have been sent since then.
    std::string sent(int i) const { return bridge.calls_of(shell::REQ_SEND_FEED_TEXT)[static_cast<std::size_t>(i)].text; }

    // Records are numbered from 1, so the count is raised before the write. Setting line_count
    // back to 0 makes the next lines overwrite the old ones.
    void add_line(const std::string& line) {
        std::int16_t n = ++engine.state.check.line_count;
        engine.state.tables.write(Role::kCheckLines, n, line.data());
    }
};

TEST_F(OrderStreamTest, EachTypeBuildsItsRecord) {
    char item[85];
    std::memset(item, ' ', sizeof item);
    std::memcpy(item, "CLASSIC BURGER DELUXE   ", 24);
    engine.state.tables.write(Role::kItems, 1, item);
    add_line(item_line("11001", ' ', "    2.00"));
    const std::string ones(100, '1');
    struct Case {
        std::int16_t type;
        std::string record;
    };
    // Type 3 takes its time from the check line (1042 gives 10:42:00), not from the header's 0915.
    // It cuts the quantity 2.00 to "02" and adds the long name from the item record written above.
    const std::vector<Case> cases = {
        {0, ones.substr(0, 17) + "07" + ones.substr(0, 46) + "<"},
        {2, "1T000321" + ones.substr(0, 9) + "07" + ones.substr(0, 46) + "<"},
        {3, std::string("1 000321 10:42:00") + "07" + "02" + "11001" + " " + "BURGER  " + "    " +
                "CLASSIC BURGER DELUXE   " + std::string(2, ' ') + "<"},
        {4, std::string("1H000321 09:15:00    13.53 SMITH  1001 2") + ones.substr(0, 25) + "<"},
        {5, "1R000321" + ones.substr(0, 9) + "07" + ones.substr(0, 46) + "<"},
        {10, std::string("1z000321 09:15:00") + "07" + "qqppppp dddddddd    DDDDDDDDDDD" + std::string(15, ' ') + "<"},
        {12, ones.substr(0, 17) + "07" + ones.substr(0, 46) + "<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        bridge.clear_calls();
        send_order_stream_record(engine, c.type);
        ASSERT_EQ(bridge.count(shell::REQ_SEND_FEED_TEXT), 1);
        // Checks the expected text itself, so a miscounted column in the table is told apart from
        // a wrong record.
        ASSERT_EQ(c.record.size(), 66u);
        EXPECT_EQ(sent(0), c.record);
    }
}

// The same type is sent twice: the first send must also set stream_started, or the second would
// carry the filler start again.
TEST_F(OrderStreamTest, TheFirstRecordAfterStartCarriesTheFillerStart) {
    engine.state.orders.stream_started = false;
    send_order_stream_record(engine, 2);
    send_order_stream_record(engine, 2);
    EXPECT_EQ(sent(0).substr(0, 10), "9111111111");
    EXPECT_EQ(sent(1).substr(0, 10), "1T00032111");
}

TEST_F(OrderStreamTest, ModifiersVoidsAndTheItemListFlush) {
    add_line(item_line("11001", 'V', "    1.00"));
    send_order_stream_record(engine, 3);
    // The second character is the line's void mark; for the unvoided line in the type 3 case it is
    // blank.
    EXPECT_EQ(sent(0).substr(0, 2), "1V");
    add_line(item_line("11002", ' ', "    1.00", 'm'));
    send_order_stream_record(engine, 3);
    EXPECT_EQ(bridge.count(shell::REQ_SEND_FEED_TEXT), 1);  // a modifier line sends nothing
    // The item list: void lines and special items are left out; stored, then flushed.
    engine.state.check.line_count = 0;
    // Eight sellable lines are one more than the seven entries a record holds, so the last, 11009,
    // has to open a second record.
    for (int i = 0; i < 8; ++i) add_line(item_line(i == 7 ? "11009" : "11001", ' ', "    3.00"));
    add_line(item_line("11003", 'V', "    1.00"));
    add_line(item_line("90001", ' ', "    1.00"));
    bridge.clear_calls();
    send_order_stream_record(engine, 9);
    // Type 9 only stores the entries; type 11 sends them, here as two records.
    EXPECT_EQ(bridge.count(shell::REQ_SEND_FEED_TEXT), 0);
    send_order_stream_record(engine, 11);
    ASSERT_EQ(bridge.count(shell::REQ_SEND_FEED_TEXT), 2);
    // Entries at 9, 17, ... 57; between them the fill up to the template tail from column 40.
    EXPECT_EQ(sent(0), std::string("2L0003217") + "0311001" + "1" + "0311001" + "1" + "0311001" + "1" + "0311001" + " " +
                           "0311001" + " " + "0311001" + " " + "0311001" + " " + "<");
    EXPECT_EQ(sent(1).substr(0, 17), std::string("3L0003217") + "0311009" + "1");
}

// The fixture has the option on and the stream started, so the option alone accounts for the
// silence.
TEST_F(OrderStreamTest, NothingGoesWithTheStreamOff) {
    engine.state.facility.order_stream_option = 0;
    send_order_stream_record(engine, 2);
    EXPECT_EQ(bridge.count(shell::REQ_SEND_FEED_TEXT), 0);
}

}  // namespace
}  // namespace pos::engine
