// The customer's history record after an order, against a keyed data base: the periods that roll
// over by the previous visit, a reprint that counts nothing, the last order that moves into the
// earlier ones, the item record "0001" with up to five item lines, and the orders it leaves alone.
#include "terminal/engine/orders/customer_history.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

namespace ch = customer_history;

// The two keys share their first 18 characters and differ only in the last four: blanks for the
// customer's history record, "0001" for the item record. Either one can therefore be looked up on
// the server by itself.
const std::string kKey = "16" "5551234567" "      " "    ";  // 22 characters
const std::string kItemKey = "16" "5551234567" "      " "0001";

// One dated amount as it lies in the record, eight bytes: date as MMDD, two-digit year, then
// cents. The defaulted comparison lets a single EXPECT_EQ check all three.
struct Entry {
    int mmdd, yy, cents;
    bool operator==(const Entry&) const = default;
};

// Each test puts a history record into the engine's customer table, runs the update and then reads
// what arrived at the keyed server. Expected values follow from three inputs: the loaded record,
// the clock's date and the check totals set in the constructor.
class CustomerHistoryTest : public ItemRoadTest {
  protected:
    CustomerHistoryTest() {
        bridge.set_host(&server);
        clock.advance_ms(14LL * 24 * 60 * 60 * 1000);  // 15 March 2024
        // The order was opened for customer 55512345.. (the header keeps 3 + 5 characters).
        std::memcpy(engine.state.order.header + order_header::kListEntry, "555", 3);
        std::memcpy(engine.state.order.header + order_header::kListEntry2, "12345", 5);
        engine.state.order.header[order_header::kSendState] = '1';
        // These become 2550 and 500 cents in the record. Added to a loaded day amount of 1000 and
        // a type 8 amount of 100 they give the 3550 and 600 of the same-day case.
        engine.state.check_totals.totals.AmountDue = 25.50;
        engine.state.check_totals.ClassEightTotal = 5.00;
    }

    // A loaded record: first visit 01/01/23, the previous visit given, counts of each period,
    // the last order 02/28/24 12.34 and six earlier ones.
    void load(int previous_mmdd, int previous_yy) {
        std::memset(record, ' ', sizeof record);
        std::memcpy(record, kKey.data(), kKey.size());
        // The first 120 bytes are text and stay blank after the key; from 120 on the fields are
        // binary, so unset ones must be zero, not spaces.
        std::memset(record + 120, 0, ch::kSize - 120);
        put16(120, 101), put16(122, 23);
        put16(124, previous_mmdd), put16(126, previous_yy);
        // The periods run day, month, year. Each has different starting values, so a count or
        // amount added to the wrong period shows up in the comparison.
        for (int p = 0; p < 3; ++p) {
            put16(138 + 2 * p, 1 + p);
            put16(144 + 2 * p, visits[p]);
            put32(150 + 4 * p, 100 * (p + 1));
            put32(162 + 4 * p, 1000 * (p + 1));
        }
        put16(174, 228), put16(176, 24), put32(178, 1234);
        // The earlier orders lie newest first, eight bytes apart from 182: 220 with 100 cents, 219
        // with 101, down to 215 with 105.
        for (int i = 0; i < 6; ++i) put16(182 + 8 * i, 220 - i), put16(184 + 8 * i, 24), put32(186 + 8 * i, 100 + i);
        // The record goes only into the engine's table, not to the server, so a record found there
        // was written by the update itself.
        engine.state.tables.write(Role::kCustomerHistory, 1, record);
    }
    void put16(int at, int v) { platform::put_u16(record + at, static_cast<std::uint16_t>(v)); }
    void put32(int at, int v) { platform::put_i32(record + at, v); }

    // The readers below look at the server's copy, not at the local record, with the same offsets
    // that load uses.
    const std::uint8_t* written() { return server.record(kKey).data(); }
    int u16(int at) { return platform::get_u16(written() + at); }
    int i32(int at) { return platform::get_i32(written() + at); }
    std::vector<int> counts(int at) { return {u16(at), u16(at + 2), u16(at + 4)}; }
    std::vector<int> amounts(int at) { return {i32(at), i32(at + 4), i32(at + 8)}; }
    Entry entry(int at) { return {u16(at), u16(at + 2), i32(at + 4)}; }

    // A new fixture is built for each test, so the server starts empty there, but the cases looped
    // over inside one test share it and its write count.
    testing::RecordServer server;
    std::uint8_t record[ch::kSize] = {};
    const int visits[3] = {2, 5, 9};
};

// A period that still holds the previous visit is added to; one that has ended restarts with this
// order alone. From 02/29 the day and the month restart at 1 visit and 2550 cents, while the year
// goes from 9 to 10. The 03/15/23 case has today's month and day, so only comparing the year as
// well makes all three periods restart.
TEST_F(CustomerHistoryTest, PeriodsRollOverByThePreviousVisitAndAReprintCountsNothing) {
    // Today is 03/15/24; the order comes to 25.50 of which 5.00 is of line type 8.
    struct Case {
        const char* what;
        int previous_mmdd, previous_yy;
        std::int16_t mode;
        std::vector<int> visits, order_cents, eight_orders, eight_cents;
    } cases[] = {
        {"same day", 315, 24, 0, {3, 6, 10}, {3550, 4550, 5550}, {2, 3, 4}, {600, 700, 800}},
        {"new day", 314, 24, 0, {1, 6, 10}, {2550, 4550, 5550}, {1, 3, 4}, {500, 700, 800}},
        {"new month", 229, 24, 0, {1, 1, 10}, {2550, 2550, 5550}, {1, 1, 4}, {500, 500, 800}},
        {"new year, same month", 315, 23, 0, {1, 1, 1}, {2550, 2550, 2550}, {1, 1, 1}, {500, 500, 500}},
        {"reprint", 315, 24, 1, {2, 5, 9}, {1000, 2000, 3000}, {1, 2, 3}, {100, 200, 300}},
    };
    for (const auto& c : cases) {
        load(c.previous_mmdd, c.previous_yy);
        update_customer_history(engine, c.mode);
        ASSERT_TRUE(server.has(kKey)) << c.what;
        EXPECT_EQ(counts(144), c.visits) << c.what;
        EXPECT_EQ(amounts(162), c.order_cents) << c.what;
        EXPECT_EQ(counts(138), c.eight_orders) << c.what;
        EXPECT_EQ(amounts(150), c.eight_cents) << c.what;
        // The first visit stays.
        EXPECT_EQ(u16(120), 101) << c.what;
        EXPECT_EQ(u16(122), 23) << c.what;
        // The pending last order moved to the head of the earlier ones; the oldest fell off.
        EXPECT_EQ(entry(182), (Entry{228, 24, 1234})) << c.what;
        // Each entry now holds what stood one place before it: place 1 has 220 with 100 cents,
        // place 5 has 216 with 104, and the loaded 215 is gone.
        for (int i = 1; i < 6; ++i) EXPECT_EQ(entry(182 + 8 * i), (Entry{220 - (i - 1), 24, 100 + i - 1})) << c.what;
        if (c.mode == kHistoryReprint) {
            // A reprint still moves the pending last order down but puts no new one in its place,
            // so the slot is left zero.
            EXPECT_EQ(entry(174), (Entry{0, 0, 0})) << c.what;
            EXPECT_EQ(u16(124), c.previous_mmdd) << c.what;
            EXPECT_EQ(server.has(kItemKey), false) << c.what;
        } else {
            // Today's order waits in the last-order slot and joins the earlier ones only at the
            // next update.
            EXPECT_EQ(entry(174), (Entry{315, 24, 2550})) << c.what;
            EXPECT_EQ(u16(124), 315) << c.what;
            EXPECT_EQ(u16(126), 24) << c.what;
        }
        // Both buffers are cleared: the next order does not count this customer again.
        std::uint8_t after[ch::kSize];
        engine.state.tables.read(Role::kCustomerHistory, 1, after);
        EXPECT_EQ(after[0], 0) << c.what;
    }
}

TEST_F(CustomerHistoryTest, AFirstVisitIsDatedAndAnOrderWithoutTypeEightCountsNoneOfThem) {
    load(0, 0);
    put16(120, 0), put16(122, 0);
    put16(174, 0), put16(176, 0), put32(178, 0);
    // load has already written the table with its own dates, so the changed record has to be
    // written again before the update reads it.
    engine.state.tables.write(Role::kCustomerHistory, 1, record);
    engine.state.check_totals.ClassEightTotal = 0;
    // The literal 19.99 has no exact binary form; the 1999 cents expected below need a conversion
    // that lands on the nearest cent.
    engine.state.check_totals.totals.AmountDue = 19.99;
    update_customer_history(engine, kHistoryAfterSend);
    // Only the date and year are compared, because the four bytes an Entry would take as cents
    // here belong to the previous visit's date.
    EXPECT_EQ(entry(120).mmdd, 315);
    EXPECT_EQ(entry(120).yy, 24);
    // No last order was pending: the earlier orders stay where they were.
    EXPECT_EQ(entry(182), (Entry{220, 24, 100}));
    EXPECT_EQ(entry(174), (Entry{315, 24, 1999}));
    // With no previous visit every period restarts, and without a type 8 amount it restarts at 0,
    // not at 1; the loaded 1, 2, 3 must not survive.
    EXPECT_EQ(counts(138), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(amounts(150), (std::vector<int>{0, 0, 0}));
}

TEST_F(CustomerHistoryTest, TheItemRecordGetsUpToFiveActiveItemLines) {
    load(315, 24);
    // Builds an active line, then sets the name and a quantity of 1.00. Names are padded to
    // exactly eight characters, since a shorter one would shift every later column of the line.
    auto item = [&](int n, const std::string& code, const std::string& name, const std::string& amount) {
        put_line(n, code, amount, '1');
        std::string line = check_line(n);
        line.replace(36, 8, name);
        line.replace(60, 8, "    1.00");
        engine.state.tables.write(Role::kCheckLines, n, line.data());
    };
    item(1, "11001", "BURGER  ", "    4.95");
    item(2, "11002", "NOTE    ", "    0.00");
    {
        std::string line = check_line(2);
        line[79] = 'm';
        // The 24 characters cover columns 45 to 68 and so overwrite the quantity at 60. For a line
        // marked 'm' the item record takes this text instead of name, quantity and amount.
        line.replace(45, 24, "NO ONIONS EXTRA PICKLES ");
        engine.state.tables.write(Role::kCheckLines, 2, line.data());
    }
    item(3, "11003", "VOIDED  ", "    2.00");
    {
        std::string line = check_line(3);
        line[29] = 'V';
        engine.state.tables.write(Role::kCheckLines, 3, line.data());
    }
    item(4, "90001", "CASH    ", "   10.00");
    item(5, "11005", "HELD    ", "    1.00");
    {
        std::string line = check_line(5);
        line[8] = '4';
        engine.state.tables.write(Role::kCheckLines, 5, line.data());
    }
    item(6, "12001", "SODA    ", "    1.00");
    item(7, "12002", "TEA     ", "    1.10");
    item(8, "12003", "COFFEE  ", "    1.20");
    item(9, "12004", "JUICE   ", "    1.30");
    update_customer_history(engine, kHistoryAfterSend);
    ASSERT_TRUE(server.has(kItemKey));
    // The length is given explicitly because the record is a fixed-size block, not a terminated
    // string.
    const std::string items(reinterpret_cast<const char*>(server.record(kItemKey).data()), ch::kSize);
    EXPECT_EQ(items.substr(0, 22), kItemKey);
    // Item lines start at 90 and take 33 characters each: a blank and the code, then name,
    // quantity and amount of eight characters, each after a blank. The fifth one ends at 254.
    EXPECT_EQ(items.substr(90, 33), " 11001 BURGER       1.00     4.95");
    EXPECT_EQ(items.substr(123, 33), " 11002 NO ONIONS EXTRA PICKLES   ");
    EXPECT_EQ(items.substr(156, 33), " 12001 SODA         1.00     1.00");
    EXPECT_EQ(items.substr(189, 33), " 12002 TEA          1.00     1.10");
    EXPECT_EQ(items.substr(222, 33), " 12003 COFFEE       1.00     1.20");
    // The first character after the fifth line is still blank, so JUICE was not added as a sixth.
    EXPECT_EQ(items[255], ' ');
}

// Each case departs from a normal send in one condition, and that alone must stop the update.
TEST_F(CustomerHistoryTest, OrdersThatAreNotTheCustomersOrCountNothingWriteNothing) {
    struct Case {
        const char* what;
        char send_state;
        // "55512399" differs from the loaded customer only in the last two of the eight characters
        // the header keeps, so the second header part has to be compared too.
        std::int16_t transfer;
        const char* customer;  // header 36-38 + 79-83
        bool loaded;
    } cases[] = {
        {"training", '9', 0, "55512345", true},
        {"an order being rebuilt", '1', 1, "55512345", true},
        {"another customer", '1', 0, "55512399", true},
        {"an order without a customer", '1', 0, "        ", true},
        {"no record loaded", '1', 0, "55512345", false},
    };
    for (const auto& c : cases) {
        if (c.loaded) load(315, 24);
        else {
            std::uint8_t none[ch::kSize] = {};
            engine.state.tables.write(Role::kCustomerHistory, 1, none);
        }
        // All the conditions are set again for each case, so nothing carries over from the case
        // before.
        engine.state.order.header[order_header::kSendState] = c.send_state;
        engine.state.order.order_transfer = c.transfer;
        std::memcpy(engine.state.order.header + order_header::kListEntry, c.customer, 3);
        std::memcpy(engine.state.order.header + order_header::kListEntry2, c.customer + 3, 5);
        update_customer_history(engine, kHistoryAfterSend);
        // The count runs on through the loop, so it stays 0 only if no case so far has written
        // either record.
        EXPECT_EQ(server.writes, 0) << c.what;
    }
}

}  // namespace
}  // namespace pos::engine
