// Customer orders: the delivery charge line, the chosen order type in the header, the order number
// made from the customer's telephone number, the customer's records with the delivery history
// dialog, and the open orders listed by kind and printed with their total. The routines are
// reached through the hooks the program calls them by.
#include "terminal/engine/orders/order_lists.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/orders/customer_history.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_seams.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

constexpr std::size_t kOptionWordsAt = 150;

class OrderListsTest : public ItemRoadTest {
  protected:
    OrderListsTest() {
        bridge.set_host(&server);
        option(198, 1);
        engine.state.terminal.print_switches[0] = 1;
        engine.state.terminal.print_switches[1] = 1;
    }
    void option(std::size_t offset, std::int16_t v) {
        engine.state.facility.loaded.option_words[(offset - kOptionWordsAt) / 2] = v;
    }
    void customer(const std::string& entry) {
        std::memset(engine.state.orders.lists.customer, ' ', 20);
        std::memcpy(engine.state.orders.lists.customer, entry.data(), entry.size());
    }
    std::string header(std::size_t at, std::size_t n) const {
        return std::string(engine.state.order.header + at, n);
    }
    std::string record7(int n) {
        char r[256];
        engine.state.tables.read(Role::kCustomerHistory, n, r);
        return std::string(r, sizeof r);
    }

    testing::RecordServer server;
};

// The charge line: "89999" "Delivery", quantity 1.00 at the charge, once per order, only on a
// delivery order of a terminal with the lists on; other modes remember the terminal's zone.
TEST_F(OrderListsTest, DeliveryChargeLine) {
    struct Case {
        const char* name;
        std::int16_t mode;
        std::int16_t lists;  // option 198: off, on (and the terminal's zone)
        std::int16_t delivery;
        char type;
        std::int16_t cents;
        std::int16_t added;
        bool line;
        const char* amount;
        std::int16_t zone;  // remembered
    } cases[] = {
        {"2.50", 1, 1, 1, '6', 250, 0, true, "    2.50", 0},
        {"nothing to charge", 1, 1, 1, '6', 0, 0, false, "", 0},
        {"one cent", 1, 1, 1, '6', 1, 0, true, "    0.01", 0},
        {"99 cents", 1, 1, 1, '6', 99, 0, true, "    0.99", 0},
        {"one unit", 1, 1, 1, '6', 100, 0, true, "    1.00", 0},
        {"largest", 1, 1, 1, '6', 32767, 0, true, "  327.67", 0},
        {"added before", 1, 1, 1, '6', 250, 1, false, "", 0},
        {"to go", 1, 1, 1, '5', 250, 0, false, "", 0},
        {"lists off", 1, 0, 1, '6', 250, 0, false, "", 0},
        {"no delivery flag", 1, 1, 0, '6', 250, 0, false, "", 0},
        {"type 4", 1, 1, 1, '4', 250, 0, false, "", 0},
        {"item entry", 0, 1, 1, '6', 250, 0, false, "", 1},
        {"zone 2, to go", 2, 2, 0, '5', 250, 0, false, "", 2},
        {"zone 3, delivery", 2, 3, 0, '6', 250, 0, false, "", 3},
        {"zone 4", 2, 4, 0, '6', 250, 0, false, "", 0},
        {"type 1", 2, 2, 0, '1', 250, 0, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        engine.state.orders.lists = OrderListChoice{};
        engine.state.orders.lists.delivery = c.delivery;
        engine.state.orders.lists.charge_added = c.added;
        engine.state.order.header[35] = c.type;
        option(198, c.lists);
        // The charge of the terminal's zone (zone 1 for lists simply on).
        for (std::size_t at : {160, 168, 170}) option(at, 0);
        const std::size_t charges[3] = {160, 168, 170};
        option(charges[c.lists >= 1 && c.lists <= 3 ? c.lists - 1 : 0], c.cents);
        item_seams(engine).add_delivery_charge(engine, c.mode);
        ASSERT_EQ(engine.state.check.line_count, c.line ? 1 : 0);
        EXPECT_EQ(engine.state.orders.lists.zone, c.zone);
        if (!c.line) continue;
        EXPECT_EQ(columns(1, 31, 35), "89999");
        EXPECT_EQ(columns(1, 37, 44), "Delivery");
        EXPECT_EQ(columns(1, 61, 68), "    1.00");
        EXPECT_EQ(columns(1, 70, 77), c.amount);  // the amount
        EXPECT_EQ(columns(1, 83, 90), c.amount);  // the unit price
        EXPECT_EQ(columns(1, 82, 82), "1");
        EXPECT_EQ(engine.state.orders.lists.charge_added, 1);
        // A second item of the same order adds no second charge.
        item_seams(engine).add_delivery_charge(engine, 1);
        EXPECT_EQ(engine.state.check.line_count, 1);
    }
}

// The type, the customer and the zone into the header; for list kinds other than 1-3 and 6 the
// order's number must end as the customer's (at least its last two characters).
TEST_F(OrderListsTest, OrderTypeIntoTheHeader) {
    struct Case {
        const char* name;
        char type;
        std::int16_t kind;
        const char* entry;  // as typed
        const char* number;
        bool applied;
        const char* first3;  // header 36-38
        const char* next5;   // header 79-83
        char zone;           // header 78
    } cases[] = {
        {"last four", '6', 0, "5551234567", "004567", true, "555", "12345", 'Z'},
        {"type 2 with its zone", '2', 0, "5551234567", "004567", true, "555", "12345", '2'},
        {"another number", '6', 0, "5551234567", "001299", false, "", "", 'Z'},
        {"last two", '5', 0, "5551230567", "001567", true, "555", "12305", 'Z'},
        {"kind 1, any number", '6', 1, "5551234567", "001299", true, "555", "12345", 'Z'},
        {"kind 3", '3', 3, "5551234567", "009999", true, "555", "12345", '3'},
        {"kind 6, any number", '6', 6, "5551234567", "001299", true, "555", "12345", 'Z'},
        {"kind 4", '6', 4, "5551234567", "001299", false, "", "", 'Z'},
        {"kind 5", '6', 5, "5551234567", "001299", false, "", "", 'Z'},
        {"kind 7", '6', 7, "5551234567", "001299", false, "", "", 'Z'},
        {"type 0", '0', 1, "5551234567", "004567", false, "", "", 'Z'},
        {"type 7", '7', 1, "5551234567", "004567", false, "", "", 'Z'},
        {"no type", ' ', 1, "5551234567", "004567", false, "", "", 'Z'},
        {"short number, kind 2", '1', 2, "123", "000123", true, "123", "     ", '1'},
        {"short number, last two", '4', 0, "123", "000123", true, "123", "     ", 'Z'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char* h = engine.state.order.header;
        std::memset(h, ' ', kOrderHeaderSize);
        std::memcpy(h + 20, c.number, 6);
        std::memcpy(h + 36, "XXX", 3);
        std::memcpy(h + 79, "XXXXX", 5);
        h[78] = 'Z';
        engine.state.orders.lists.type = c.type;
        engine.state.orders.lists.list_kind = c.kind;
        customer(c.entry);
        loop_seams(engine).apply_order_type(engine);
        EXPECT_EQ(header(35, 1), std::string(1, c.applied ? c.type : ' '));
        EXPECT_EQ(header(43, 1), c.applied ? "1" : " ");
        EXPECT_EQ(header(36, 3), c.applied ? c.first3 : "XXX");
        EXPECT_EQ(header(79, 5), c.applied ? c.next5 : "XXXXX");
        EXPECT_EQ(h[78], c.zone);
    }
}

// The order number from the customer's number: its last four characters (five for a list order
// type) at the end, '0' third and '9' fourth made '1', blanks '0'. A new customer gets both
// records in table 7.
TEST_F(OrderListsTest, OrderNumberFromTheCustomer) {
    struct Case {
        const char* entry;
        const char* key;  // the customer screen's key: '!' accept, '#' the list order type 1
        const char* number;
    } cases[] = {
        {"5551234567", "!", "004567"}, {"5551230567", "!", "001567"}, {"5551234967", "!", "004167"},
        {"5551230967", "!", "001167"}, {"5551239067", "!", "009067"}, {"1234567", "!", "004567"},
        {"0000", "!", "001000"},       {"123", "!", "000123"},        {"5551234567", "#", "034567"},
        {"5551200567", "#", "001567"}, {"5551203967", "#", "003167"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.key);
        bridge.type(std::string(c.entry) + "\r" + c.key);
        char number[6];
        std::int16_t result = 9;
        select_order_from_list_run(engine, 1, number, result);
        ASSERT_EQ(result, kListsChosen);
        EXPECT_EQ(std::string(number, 6), c.number);
        std::string key = std::string("16") + c.entry;
        key.resize(22, ' ');
        EXPECT_EQ(record7(1).substr(0, 22), key);
        key.replace(18, 4, "0001");
        EXPECT_EQ(record7(2).substr(0, 22), key);
    }
}

// The customer key is at most 16 characters: "0001" at key positions 18-21 would overwrite a
// longer key's end. A longer entry is asked again; CLEAR leaves.
TEST_F(OrderListsTest, LongCustomerKeyIsAskedAgain) {
    bridge.type("ABCDEFGHIJKLMNOPQ\r");
    bridge.type("ABCDEFGHIJKLMNOP\r!");
    char number[6];
    std::int16_t result = 9;
    select_order_from_list_run(engine, 1, number, result);
    ASSERT_EQ(result, kListsChosen);
    EXPECT_EQ(record7(1).substr(0, 22), "16ABCDEFGHIJKLMNOP    ");
    EXPECT_EQ(record7(2).substr(0, 22), "16ABCDEFGHIJKLMNOP0001");
    bridge.type("\x14");
    select_order_from_list_run(engine, 1, number, result);
    EXPECT_EQ(result, kListsLeave);
    EXPECT_EQ(bridge.count(shell::REQ_DELIVERY_HISTORY_DIALOG), 0);
    // A key may have letters, which the key screen lacks: each entry brings up the keyboard.
    EXPECT_GE(bridge.count(shell::REQ_KEYBOARD_SHOW), 1);
}

// The order lists' key asks the customer's telephone number with the keypad shown, so that a
// terminal without a keyboard can type it.
TEST_F(OrderListsTest, TheTelephoneNumberIsTypedOnTheKeypad) {
    engine.state.panels.keypad_open = 0;
    bridge.type("\x14");
    std::int16_t result = 9;
    find_customer_orders(engine, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(bridge.count(shell::REQ_KEYPAD_SHOW), 1);
}

// The delivery history dialog gets its record (1, 6, the six fields) and both customer records;
// its answer is the list kind and the order type, its edited records are written back and read
// back with their record numbers; a failed write keeps them in table 7. No answer writes nothing.
TEST_F(OrderListsTest, DeliveryHistoryDialogWritesTheRecords) {
    std::string first = std::string("16") + "5551234567";
    first.resize(22, ' ');
    std::string data(234, ' ');
    data.replace(0, 12, "MARY BROWN  ");
    data.replace(24, 14, "7 QUAY STREET ");
    server.put(first, data, 40);
    std::string sent;
    int answer = 6;
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_DELIVERY_HISTORY_DIALOG) return;
        std::string buffer(712, '\0');
        b.get_bridge_text(buffer.data(), buffer.size());
        sent = buffer;
        buffer.replace(200 + 118, 10, "ADDED NOTE");  // the dialog edits the address's city field
        b.put_bridge_text(buffer.data(), buffer.size());
        b.answer(shell::REQ_DELIVERY_HISTORY_DIALOG, static_cast<std::uint16_t>(answer));
    };
    engine.state.orders.order_class = 9;
    bridge.type("5551234567\r\x06");
    char number[6];
    std::int16_t result = 9;
    select_order_from_list_run(engine, 1, number, result);
    ASSERT_EQ(result, kListsChosen);
    ASSERT_EQ(sent.size(), 712u);
    EXPECT_EQ(sent[0], 1);
    EXPECT_EQ(sent[1], 6);
    EXPECT_EQ(sent.substr(2, 24), "MARY BROWN              ");
    EXPECT_EQ(sent.substr(26, 24), "7 QUAY STREET           ");
    EXPECT_EQ(sent.substr(200, 22), first);
    EXPECT_EQ(sent.substr(456 + 18, 4), "0001");
    const OrderListChoice& L = engine.state.orders.lists;
    EXPECT_EQ(L.list_kind, 6);
    EXPECT_EQ(L.type, '6');
    EXPECT_EQ(L.delivery, 1);
    EXPECT_EQ(std::string(L.customer_name, 12), "MARY BROWN  ");
    // Both written and read back: the found record kept its number, the new history record got one.
    EXPECT_EQ(server.writes, 2);
    EXPECT_EQ(platform::get_u16(server.record(first).data() + 256), 40);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(server.record(first).data()) + 118, 10),
              "ADDED NOTE");
    std::string second = first;
    second.replace(18, 4, "0001");
    ASSERT_TRUE(server.has(second));
    EXPECT_EQ(L.record_numbers[0], 40);
    EXPECT_EQ(L.record_numbers[1], platform::get_u16(server.record(second).data() + 256));
    EXPECT_NE(L.record_numbers[1], 0);
    EXPECT_EQ(record7(1).substr(118, 10), "ADDED NOTE");

    // Answers 1-3 are no delivery; class 1 stays on the customer screen after the dialog.
    answer = 2;
    engine.state.orders.order_class = 1;
    bridge.type("5551234567\r\x06\x14");
    select_order_from_list_run(engine, 1, number, result);
    EXPECT_EQ(result, kListsLeave);
    EXPECT_EQ(L.type, '2');
    EXPECT_EQ(L.delivery, 0);

    // No answer: nothing written.
    answer = 0;
    const int writes = server.writes;
    bridge.type("5551234567\r\x06\x14");
    select_order_from_list_run(engine, 1, number, result);
    EXPECT_EQ(server.writes, writes);
    EXPECT_EQ(L.list_kind, 0);
}

// A write the server never acknowledges leaves the edited records in table 7, and the order of
// the dialog's choice is taken all the same.
TEST_F(OrderListsTest, FailedWriteKeepsTheRecordsInTable7) {
    testing::ScriptHost refusing;
    refusing.type1 = [](std::uint16_t, const std::uint8_t*, std::uint16_t, std::uint8_t*, std::uint8_t*) {
        return std::uint16_t{0xFFFE};
    };
    bridge.set_host(&refusing);
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_DELIVERY_HISTORY_DIALOG) return;
        std::string buffer(712, '\0');
        b.get_bridge_text(buffer.data(), buffer.size());
        buffer.replace(200 + 22, 8, "NEW NAME");
        b.put_bridge_text(buffer.data(), buffer.size());
        b.answer(shell::REQ_DELIVERY_HISTORY_DIALOG, 5);
    };
    engine.state.orders.order_class = 9;
    bridge.type("5559876543\r\x06");
    char number[6];
    std::int16_t result = 9;
    select_order_from_list_run(engine, 1, number, result);
    EXPECT_EQ(result, kListsChosen);
    EXPECT_EQ(engine.state.orders.lists.list_kind, 5);
    EXPECT_EQ(record7(1).substr(0, 30), "165559876543          NEW NAME");
    EXPECT_EQ(record7(2).substr(18, 4), "0001");
    EXPECT_EQ(engine.state.orders.lists.type, '5');
    std::int16_t written = 9;
    write_customer_records(engine, written);
    EXPECT_EQ(written, 2);
}

// A new customer's history record starts at 0 visits: the first sent order counts one.
TEST_F(OrderListsTest, NewCustomerCountsItsFirstVisit) {
    new_customer_record(engine, "5551234567          ");
    customer("5551234567");
    engine.state.orders.lists.type = '6';
    engine.state.orders.lists.list_kind = 6;
    std::memcpy(engine.state.order.header + 20, "000042", 6);
    engine.state.order.header[44] = '1';
    ASSERT_TRUE(apply_order_type_run(engine));
    engine.state.check_totals.totals.AmountDue = 12.50;
    loop_seams(engine).update_customer_history(engine, kHistoryAfterSend);
    std::string key = std::string("16") + "5551234567";
    key.resize(22, ' ');
    ASSERT_TRUE(server.has(key));
    const std::uint8_t* r = server.record(key).data();
    EXPECT_EQ(platform::get_u16(r + customer_history::kVisits), 1);
    EXPECT_EQ(platform::get_i32(r + customer_history::kOrderCents), 1250);
}

// The open orders of a list kind, '@' the first, a number the n-th; key 28 prints the list name,
// a line per order with its amount, the total and the cut.
TEST_F(OrderListsTest, OpenOrdersListedAndPrinted) {
    struct Order {
        const char* number;
        char type;
        char mark;           // header byte 44
        const char* amount;  // header 69-76
    };
    const std::vector<Order> site = {
        {"001234", '5', '1', "   12.34"}, {"004567", '6', 'd', "   25.00"}, {"007890", '6', '1', "    8.50"},
        {"002222", '6', 'D', "    6.25"}, {"003333", '5', 'd', "    4.16"}, {"005555", '1', '1', "   99.99"},
    };
    struct Case {
        const char* name;
        std::int16_t kind;
        std::vector<Order> orders;
        std::vector<std::string> listed;  // "number amount"
        const char* total;
    } cases[] = {
        {"to go", 4, site, {"001234", "003333"}, "   16.50"},
        {"delivery", 5, site, {"004567", "007890", "002222"}, "   39.75"},
        {"assigned", 3, site, {"004567", "002222", "003333"}, "   35.41"},
        {"none", 4, {{"004567", '6', '1', "    1.00"}}, {}, "    0.00"},
        {"tenths",
         4,
         {{"000011", '5', '1', "    0.10"}, {"000012", '5', '1', "    0.20"}},
         {"000011", "000012"},
         "    0.30"},
        {"a negative",
         4,
         {{"000011", '5', '1', "   10.00"}, {"000012", '5', '1', "   -2.50"}},
         {"000011", "000012"},
         "    7.50"},
        {"blank", 4, {{"000011", '5', '1', "        "}}, {"000011"}, "    0.00"},
    };
    const std::string title[6] = {"", "", "", "Assigned Orders", "List all To Go ", "List all Delivery"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        int n = 0;
        for (const Order& o : c.orders) {
            char h[128];
            std::memset(h, ' ', sizeof h);
            std::memcpy(h + 20, o.number, 6);
            h[35] = o.type;
            h[44] = o.mark;
            std::memcpy(h + 69, o.amount, 8);
            engine.state.tables.write(Role::kListedHeaders, ++n, h);
        }
        bridge.type("\x1c\x14");
        char number[6];
        std::int16_t result = 9;
        list_open_orders(engine, c.kind, n, number, result);
        EXPECT_EQ(result, 0);
        const std::string tape = print_tape(bridge);
        std::vector<std::string> lines;
        for (std::size_t at = 0; (at = tape.find("\r\n", at)) != std::string::npos;) {
            at += 2;
            const std::size_t end = tape.find("\r\n", at);
            lines.push_back(tape.substr(at, end == std::string::npos ? std::string::npos : end - at));
        }
        ASSERT_GE(lines.size(), c.listed.size() + 2) << decode_tape(tape);
        EXPECT_EQ(lines[0], title[c.kind]);
        for (std::size_t i = 0; i < c.listed.size(); ++i) {
            EXPECT_NE(lines[1 + i].find(c.listed[i]), std::string::npos) << lines[1 + i];
            for (const Order& o : c.orders) {
                if (c.listed[i] == o.number) {
                    EXPECT_NE(lines[1 + i].find(o.amount), std::string::npos) << lines[1 + i];
                }
            }
        }
        const std::string& total = lines[1 + c.listed.size()];
        EXPECT_NE(total.find(c.total), std::string::npos) << decode_tape(tape);
        EXPECT_NE(total.find("TOTAL"), std::string::npos);
        // Then the paper cut, as the cut alone prints it.
        bridge.clear_calls();
        cut_receipt_paper(engine);
        const std::string cut = print_tape(bridge);
        ASSERT_FALSE(cut.empty());
        const std::string after_total = tape.substr(tape.find(total) + total.size());
        EXPECT_EQ(after_total, cut) << decode_tape(tape);
    }
}

// '@' takes the list's first order, which opens when it is a delivery order; a number takes
// the n-th; a to-go order is not opened.
TEST_F(OrderListsTest, ChoosingAListedOrder) {
    const char* orders[][3] = {
        {"004567", "6", "1"}, {"007890", "6", "1"}, {"001234", "5", "1"}, {"002222", "6", " "}};
    int n = 0;
    for (const auto& o : orders) {
        char h[128];
        std::memset(h, ' ', sizeof h);
        std::memcpy(h + 20, o[0], 6);
        h[35] = o[1][0];
        h[43] = o[2][0];
        engine.state.tables.write(Role::kListedHeaders, ++n, h);
    }
    struct Case {
        const char* keys;
        std::int16_t kind;
        std::int16_t result;
        const char* number;
    } cases[] = {
        {"@", 5, 1, "004567"},
        {"2\r", 5, 1, "007890"},
        {"3\r", 5, 1, "002222"},  // not marked changed: the server clears the mark of every header
        {"@\x14", 4, 0, ""},      // a to-go order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        bridge.type(c.keys);
        char number[6] = {' ', ' ', ' ', ' ', ' ', ' '};
        std::int16_t result = 9;
        list_open_orders(engine, c.kind, n, number, result);
        EXPECT_EQ(result, c.result);
        if (c.result == 1) {
            EXPECT_EQ(std::string(number, 6), c.number);
        }
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The operator's customer list (25 numbers with their values in the employee image, from 152
// and 202): an order of his adds the customer to the first free slot (a closed one when none is
// free); mode 2 closes the customer's entry; mode 3 the entries of the order's opening time. Only
// with the lists on.
TEST_F(OrderListsTest, CustomerListInTheEmployeeImage) {
    struct Case {
        const char* name;
        std::int16_t lists;
        std::int16_t mode;
        const char* owner;
        std::vector<std::pair<std::int16_t, std::int16_t>> before;
        std::vector<std::pair<std::int16_t, std::int16_t>> after;
    } cases[] = {
        {"added", 1, 1, "0123", {{12, 900}, {0, 0}}, {{12, 900}, {4567, 1130}}},
        {"added over a closed one", 1, 1, "0123", {{12, 900}, {-13, 1000}}, {{12, 900}, {4567, 1130}}},
        {"another's order", 1, 1, "0999", {{12, 900}, {0, 0}}, {{12, 900}, {0, 0}}},
        {"closed", 1, 2, "0123", {{4567, 1130}, {12, 900}}, {{-4567, 1130}, {12, 900}}},
        {"opening time", 1, 3, "0999", {{4567, 1045}, {12, 900}}, {{-4567, 1045}, {12, 900}}},
        {"lists off", 0, 1, "0123", {{12, 900}, {0, 0}}, {{12, 900}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        option(198, c.lists);
        std::uint8_t* w = engine.state.orders.employee;
        std::memset(w + 152, 0, 100);
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            platform::put_i16(w + 152 + 2 * i, c.before[i].first);
            platform::put_i16(w + 202 + 2 * i, c.before[i].second);
        }
        // Slots after those given are taken, so "first free" is among them.
        for (std::size_t i = c.before.size(); i < 25; ++i) platform::put_i16(w + 152 + 2 * i, 77);
        std::memcpy(engine.state.order.header + 90, c.owner, 4);
        std::memcpy(engine.state.order.header + 4, "1045", 4);
        update_customer_list(engine, c.mode, 4567, 1130);
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(platform::get_i16(w + 152 + 2 * i), c.after[i].first) << i;
            EXPECT_EQ(platform::get_i16(w + 202 + 2 * i), c.after[i].second) << i;
        }
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The order-open screen's soft keys: with the lists on, the operators of classes 5 and 9 get the
// order lists' key (11) where Delivery is.
TEST_F(OrderListsTest, OrderListsKeyAtTheOrderNumberPrompt) {
    struct Case {
        std::int16_t lists;
        std::int16_t order_class;
        int key;
        const char* caption;
    } cases[] = {{1, 9, 11, "OrderLists"},
                 {1, 5, 11, "OrderLists"},
                 {1, 1, 10, "Delivery  "},
                 {0, 9, 10, "Delivery  "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order_class);
        option(198, c.lists);
        engine.state.orders.order_class = c.order_class;
        select_soft_keys(engine, 1);
        select_soft_keys(engine, 4);
        const std::uint8_t* entry = engine.state.soft_keys.block.data() + kSoftKeyEntrySize * 9;
        EXPECT_EQ(entry[0], c.key);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + 1), 10), c.caption);
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// Another operator's order re-opened here: his record is updated on the server, and this
// operator's customer list closes its entries of the order's opening time (with the lists on).
TEST_F(OrderListsTest, AnotherOperatorsOrderClosesTheCustomerEntriesOfItsTime) {
    char key[22];
    employee_key("0999", key);
    server.put(std::string(key, 22), std::string(234, '\0'), 7);
    for (std::int16_t lists : {1, 0}) {
        SCOPED_TRACE(lists);
        option(198, lists);
        std::uint8_t* w = engine.state.orders.employee;
        std::memset(w + 152, 0, 100);
        platform::put_i16(w + 152, 4567);
        platform::put_i16(w + 202, 1045);
        platform::put_i16(w + 154, 12);
        platform::put_i16(w + 204, 900);
        std::memcpy(engine.state.order.header + 90, "0999", 4);
        std::memcpy(engine.state.order.header + 4, "1045", 4);
        update_server_open_orders(engine, 3, "004567", 0);
        EXPECT_EQ(platform::get_i16(w + 152), lists ? -4567 : 4567);
        EXPECT_EQ(platform::get_i16(w + 154), 12);
    }
}

}  // namespace
}  // namespace pos::engine
