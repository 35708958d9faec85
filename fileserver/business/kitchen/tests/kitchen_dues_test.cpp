// The kitchen tickets posted orders owe: noted before they are routed, kept until their printers
// have printed them, routed again from ORDER.QUE after a start; and the routing that cannot print
// an order's line, told when it is loaded and for each order that loses a ticket to it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "fileserver/business/kitchen/tests/kitchen_test_site.h"
#include "fileserver/business/kitchen/ticket_dues.h"
#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::biz::testing {
namespace {

namespace oq = shared::oq;

std::string dues_file() { return testsupport::read_file(platform::resolve_path(kTicketDuesName)); }

TEST(TicketDues, AnEntryIsOpenUntilEachOfItsPrintersHasPrinted) {
    testsupport::TempSiteRoot site;
    site.mkdir("C/TDrive");
    TicketDues dues;
    EXPECT_TRUE(dues.load().empty());
    const long a = dues.order_due(2, "001042", {3, 4});
    const long b = dues.order_due(5, "001043", {6});
    const long c = dues.order_due(7, "001044", {8});
    const long d = dues.order_due(9, "001045", {10});
    ASSERT_EQ(std::vector<long>({a, b, c, d}), std::vector<long>({1, 2, 3, 4}));
    ASSERT_TRUE(dues.printers_due(a, 0x14));  // printers 3 and 5
    ASSERT_TRUE(dues.printed(a, 3));
    ASSERT_TRUE(dues.printers_due(b, 0x4));
    ASSERT_TRUE(dues.printed(b, 3));
    ASSERT_TRUE(dues.printers_due(c, 0));  // no ticket at all
    // d: the server ended before its tickets were made.
    EXPECT_EQ(dues_file(),
              "D 1 2 001042 3 4\r\nD 2 5 001043 6\r\nD 3 7 001044 8\r\nD 4 9 001045 10\r\nT 1 14\r\nP 1 3\r\n"
              "T 2 4\r\nP 2 3\r\nT 3 0\r\n");

    // A start reads it: a still owes printer 5, d every printer; the file keeps only them, and
    // a note cut short by the end of the server is no note.
    { std::ofstream(platform::resolve_path(kTicketDuesName), std::ios::app) << "P 4"; }
    TicketDues after;
    const auto open = after.load();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].id, a);
    EXPECT_EQ(open[0].header_record, 2);
    EXPECT_EQ(open[0].order, "001042");
    EXPECT_EQ(open[0].line_records, (std::vector<long>{3, 4}));
    EXPECT_EQ(open[0].owed(), 0x10u);
    EXPECT_EQ(open[1].id, d);
    EXPECT_EQ(open[1].owed(), 0xFFFFFu);
    EXPECT_EQ(dues_file(), "N 4\r\nD 1 2 001042 3 4\r\nT 1 14\r\nP 1 3\r\nD 4 9 001045 10\r\n");
    // New entries never take the number of an old one.
    EXPECT_EQ(after.order_due(11, "001046", {12}), 5);
}

// ORDER.QUE with order 001042 (header record 2, lines 3 and 4) as posting wrote it, and the
// kitchen of kitchen_test_site.h: the burger goes to printer 3, the cola to printer 5.
class OwedTickets : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto path = platform::resolve_path("C:\\Pos\\ORDER.QUE");
        ASSERT_EQ(k.ctx.queue.create_order_file(path, 20), 1);
        ASSERT_GE(k.ctx.queue.open_order_que(path), 0);
        header = Line().at(0, "0002").set(8, '0').set(15, '0').at(20, "001042").at(116, "00004");
        burger = item("10100", "BURGER  ").at(0, "0003").set(15, '0').at(116, "00002");
        cola = item("50100", "COLA    ").at(0, "0004").set(15, '0').at(116, "00002");
        Line record1;
        ASSERT_EQ(k.ctx.queue.write_order_que(1, record1.b), 1);
        ASSERT_EQ(k.ctx.queue.write_order_que(2, header.b), 1);
        ASSERT_EQ(k.ctx.queue.write_order_que(3, burger.b), 1);
        ASSERT_EQ(k.ctx.queue.write_order_que(4, cola.b), 1);
        std::memcpy(k.ctx.order.header, header.b, 128);
    }
    // What posting does with the order, up to the end of its request.
    void post_order(KitchenPrinting& kitchen) {
        kitchen.kitchen_tickets_due(header.b, {3, 4});
        std::int16_t count = 0;
        kitchen.route_order_to_printers(0, count, burger.b);
        kitchen.route_order_to_printers(0, count, cola.b);
        kitchen.route_order_to_printers(1, count, header.b);
    }
    // The printer prints all its text, as the routing worker takes it out.
    void print_all(KitchenPrinting& kitchen, int printer) {
        std::uint8_t c = 0;
        while (kitchen.spool().read_next(printer, &c) == routing::SpoolRead::kChar) {
            kitchen.spool().set_held(printer, c);
            kitchen.spool().set_held(printer, -1);
        }
    }
    // The spool of a kitchen started again on the same site.
    std::string spooled(KitchenPrinting& kitchen, int printer) {
        auto st = kitchen.spool().state(printer);
        std::string file = testsupport::read_file(platform::resolve_path(routing::kRemoteSpoolName));
        std::string out;
        for (std::uint32_t i = 0; i < st.pending; ++i)
            out += file[static_cast<std::size_t>(printer - 1) * routing::kRegionBytes + (st.read + i) % routing::kRegionBytes];
        return out;
    }
    std::unique_ptr<KitchenPrinting> restart() {
        auto again = std::make_unique<KitchenPrinting>(k.shared);
        again->load_printer_routing();
        again->spool().prepare();
        again->route_owed_tickets();
        return again;
    }

    KitchenSite k;
    Line header, burger, cola;
};

TEST_F(OwedTickets, APostedOrdersTicketsReachTheSpoolOnlyOnceItsRequestIsDone) {
    post_order(k.kitchen);
    EXPECT_EQ(k.kitchen.spool().pending(3), 0u);
    EXPECT_EQ(k.kitchen.spool().pending(5), 0u);
    EXPECT_EQ(dues_file(), "D 1 2 001042 3 4\r\nT 1 14\r\n");
    k.kitchen.release_tickets();
    EXPECT_EQ(occurrences(k.spooled(3), "BURGER"), 1);
    EXPECT_EQ(occurrences(k.spooled(5), "COLA"), 1);
    print_all(k.kitchen, 3);
    print_all(k.kitchen, 5);
    EXPECT_EQ(dues_file(), "D 1 2 001042 3 4\r\nT 1 14\r\nP 1 3\r\nP 1 5\r\n");
    // Nothing is owed: a start prints nothing again.
    auto again = restart();
    EXPECT_EQ(again->spool().pending(3), 0u);
    EXPECT_EQ(again->spool().pending(5), 0u);
}

// The three ways a server ends before an order's tickets are printed: inside the posting (no
// ticket made yet), after its request (the tickets in the spool, not printed), and with one of the
// printers off (one printed, one held): each ticket is printed once after the start.
TEST_F(OwedTickets, TicketsNotPrintedBeforeTheServerEndedArePrintedOnceAfterItsStart) {
    enum class End { kInsideThePosting, kAfterTheRequest, kOnePrinterOff };
    for (End end : {End::kInsideThePosting, End::kAfterTheRequest, End::kOnePrinterOff}) {
        SCOPED_TRACE(static_cast<int>(end));
        std::filesystem::remove(platform::resolve_path(kTicketDuesName));
        KitchenPrinting first(k.shared);
        first.load_printer_routing();
        first.spool().prepare();
        first.kitchen_tickets_due(header.b, {3, 4});
        if (end != End::kInsideThePosting) {
            std::int16_t count = 0;
            first.route_order_to_printers(0, count, burger.b);
            first.route_order_to_printers(0, count, cola.b);
            first.route_order_to_printers(1, count, header.b);
            first.release_tickets();
        }
        if (end == End::kOnePrinterOff) print_all(first, 3);  // the bar's printer is off

        auto again = restart();
        const bool grill_owed = end != End::kOnePrinterOff;
        EXPECT_EQ(occurrences(spooled(*again, 3), "BURGER"), grill_owed ? 1 : 0);
        EXPECT_EQ(occurrences(spooled(*again, 5), "COLA"), 1);
        print_all(*again, 3);
        print_all(*again, 5);
        // Printed: the next start owes nothing.
        auto third = restart();
        EXPECT_EQ(third->spool().pending(3), 0u);
        EXPECT_EQ(third->spool().pending(5), 0u);
    }
}

// Posting stores a line the kitchen took with its printed mark ('1' at byte 78) once it is
// routed; a start that finds its ticket still owed prints it all the same, once. A line printed
// by an earlier posting is not routed at all.
TEST_F(OwedTickets, ALineStoredPrintedIsPrintedOnceWhenItsTicketIsStillOwedAtAStart) {
    {
        KitchenPrinting first(k.shared);
        first.load_printer_routing();
        first.spool().prepare();
        first.kitchen_tickets_due(header.b, {3, 4});
        std::int16_t count = 0;
        first.route_order_to_printers(0, count, burger.b);
        first.route_order_to_printers(0, count, cola.b);
        first.route_order_to_printers(1, count, header.b);
        ASSERT_EQ(count, 2);
        Line stored_burger = burger, stored_cola = cola;
        stored_burger.set(oq::kLnPrinted, '1');
        stored_cola.set(oq::kLnPrinted, '1');
        ASSERT_EQ(k.ctx.queue.write_order_que(3, stored_burger.b), 1);
        ASSERT_EQ(k.ctx.queue.write_order_que(4, stored_cola.b), 1);
        first.release_tickets();
    }
    auto again = restart();
    EXPECT_EQ(occurrences(spooled(*again, 3), "BURGER"), 1);
    EXPECT_EQ(occurrences(spooled(*again, 5), "COLA"), 1);
    // Sent again with its mark, the burger is no new ticket.
    Line printed = burger;
    printed.set(oq::kLnPrinted, '1');
    std::int16_t count = 0;
    again->route_order_to_printers(0, count, printed.b);
    EXPECT_EQ(count, 0);
}

TEST_F(OwedTickets, AnOrderThatIsNoLongerInTheQueueIsAlertedAndOwesNothingMore) {
    post_order(k.kitchen);
    Line other = header;
    other.at(20, "009999");
    ASSERT_EQ(k.ctx.queue.write_order_que(2, other.b), 1);
    k.shown.lines.clear();
    auto again = restart();
    EXPECT_EQ(again->spool().pending(3), 0u);
    ASSERT_FALSE(k.shown.lines.empty());
    EXPECT_EQ(k.shown.lines.back(),
              "3:Kitchen tickets of order 001042 owed since before the start cannot be printed: record 2 of "
              "ORDER.QUE is not its header");
    EXPECT_NE(testsupport::read_file(platform::resolve_path("C:\\Pos\\EVENT0.LOG")).find("Order 001042 tickets"),
              std::string::npos);
    auto third = restart();
    EXPECT_TRUE(TicketDues().load().empty());
}

// Terminal 6's record is there but names no routing: its burger (category 10, a kitchen dish)
// goes to no printer. The order is alerted and keeps owing its tickets, and a start tries it
// again, alerted again. A line of the terminal that is in no category at all owes nothing.
TEST(UnroutedTickets, AreAlertedAndStayOwed) {
    auto records = kitchen_records();
    Rec unrouted("17006");
    for (int w = 0; w < 36; ++w) unrouted.u16(174 + 2 * w, 0);
    records.push_back(unrouted);
    KitchenSite k(records);
    const auto path = platform::resolve_path("C:\\Pos\\ORDER.QUE");
    ASSERT_EQ(k.ctx.queue.create_order_file(path, 20), 1);
    ASSERT_GE(k.ctx.queue.open_order_que(path), 0);
    Line header = Line().at(0, "0002").set(8, '0').set(15, '0').at(20, "001042").at(116, "00003");
    Line burger = item("10100", "BURGER  ").at(0, "0003").set(15, '0').at(16, "06").at(116, "00002");
    Line water = item("99900", "WATER   ").at(0, "0005").set(15, '0').at(16, "06").at(20, "001043");
    Line record1;
    ASSERT_EQ(k.ctx.queue.write_order_que(1, record1.b), 1);
    ASSERT_EQ(k.ctx.queue.write_order_que(2, header.b), 1);
    ASSERT_EQ(k.ctx.queue.write_order_que(3, burger.b), 1);
    std::memcpy(k.ctx.order.header, header.b, 128);

    const std::string told = "3:Order 001042: a line is not printed on the kitchen printers: terminal 06 has no "
                             "routing for category 10";
    k.kitchen.kitchen_tickets_due(header.b, {3});
    k.post({burger});
    EXPECT_EQ(k.spooled(3), "");
    EXPECT_EQ(k.spooled(5), "");
    EXPECT_EQ(k.shown.lines, std::vector<std::string>{told});
    EXPECT_NE(testsupport::read_file(platform::resolve_path("C:\\Pos\\EVENT0.LOG")).find("Order 001042 ticket dropped"),
              std::string::npos);
    EXPECT_EQ(dues_file(), "D 1 2 001042 3\r\n");

    // A line in no category (item 999) of the same terminal: nothing is owed, nothing told.
    k.shown.lines.clear();
    Line header2 = header;
    header2.at(0, "0004").at(20, "001043");
    std::memcpy(k.ctx.order.header, header2.b, 128);
    k.kitchen.kitchen_tickets_due(header2.b, {5});
    k.post({water});
    EXPECT_TRUE(k.shown.lines.empty());
    EXPECT_EQ(dues_file(), "D 1 2 001042 3\r\nD 2 4 001043 5\r\nT 2 0\r\n");

    // The start routes the burger again: told again, still owed.
    KitchenPrinting again(k.shared);
    again.load_printer_routing();
    again.spool().prepare();
    again.route_owed_tickets();
    EXPECT_EQ(again.spool().pending(3), 0u);
    EXPECT_EQ(k.shown.lines, std::vector<std::string>{told});
    const auto owed = TicketDues().load();
    ASSERT_EQ(owed.size(), 1u);
    EXPECT_EQ(owed[0].order, "001042");
    EXPECT_FALSE(owed[0].printers_known);
}

// A closing moves the day's ORDER.QUE whole to Order1.que (and each older day one number on),
// and tells the dues: an entry noted before it names records of that archive, and its tickets
// print from there, once, however often the same closing was told.
TEST_F(OwedTickets, AnEntryFollowsItsOrderIntoTheDaysArchiveAcrossClosings) {
    struct Case {
        const char* name;
        std::vector<std::string> closings;  // the closings told, in order
        const char* archive;                // where the order's records are then
    } cases[] = {
        {"one closing", {"031501030001"}, "Order1.que"},
        {"one closing told twice", {"031501030001", "031501030001"}, "Order1.que"},
        {"two closings", {"031501030001", "031601030001"}, "Order2.que"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(platform::resolve_path(kTicketDuesName));
        KitchenPrinting first(k.shared);
        first.load_printer_routing();
        first.spool().prepare();
        first.kitchen_tickets_due(header.b, {3, 4});
        // The server ends before the tickets were made; the closing then moves the day on, and
        // the new ORDER.QUE holds another order at the record.
        k.ctx.queue.close_order_que();
        const auto queue = platform::resolve_path("C:\\Pos\\ORDER.QUE");
        std::filesystem::rename(queue, platform::resolve_path(std::string("C:\\Pos\\") + c.archive));
        for (const std::string& closing : c.closings) ASSERT_TRUE(first.dues().queue_moved_on(closing));
        ASSERT_EQ(k.ctx.queue.create_order_file(queue, 20), 1);
        ASSERT_GE(k.ctx.queue.open_order_que(queue), 0);
        Line other = header;
        other.at(20, "009999");
        ASSERT_EQ(k.ctx.queue.write_order_que(2, other.b), 1);
        k.shown.lines.clear();

        auto again = restart();
        EXPECT_EQ(occurrences(spooled(*again, 3), "BURGER"), 1);
        EXPECT_EQ(occurrences(spooled(*again, 5), "COLA"), 1);
        for (const std::string& line : k.shown.lines) EXPECT_EQ(line.find("is not its header"), std::string::npos) << line;
        // The rewritten file keeps the entry's place and the last closing counted.
        const std::string kept = dues_file();
        EXPECT_NE(kept.find(std::string("G 1 ") + (c.archive[5] == '1' ? "1" : "2") + "\r\n"), std::string::npos) << kept;
        EXPECT_NE(kept.find("L " + c.closings.back() + "\r\n"), std::string::npos) << kept;
        // The same closing told again after the rewrite changes nothing.
        ASSERT_TRUE(again->dues().queue_moved_on(c.closings.back()));
        print_all(*again, 3);
        print_all(*again, 5);
        auto third = restart();
        EXPECT_EQ(third->spool().pending(3), 0u);
        EXPECT_EQ(third->spool().pending(5), 0u);
        // Back to the day's queue as the next case finds it.
        k.ctx.queue.close_order_que();
        std::filesystem::remove(queue);
        std::filesystem::rename(platform::resolve_path(std::string("C:\\Pos\\") + c.archive), queue);
        ASSERT_GE(k.ctx.queue.open_order_que(queue), 0);
    }
}

// Printers and routing groups that cannot print: each told when loaded; a backup that is no
// printer is taken as none (its location byte 0 would throw the ticket away while the printer is
// off); and every order that loses a line to such a group is alerted.
TEST(KitchenRoutingProblems, AreToldWhenLoadedAndForEachOrderThatLosesATicket) {
    auto records = kitchen_records();
    // Printers: 7 at location 77, 8 with channel 99, 9 of type 999, 10 of type -1.
    records[2].u16(134 + 12, 77).u16(94 + 14, 13).u16(134 + 14, 1).u16(174 + 14, 99);
    records[2].u16(94 + 16, 999).u16(134 + 16, 2).u16(174 + 16, 1);
    records[2].u16(94 + 18, static_cast<std::uint16_t>(-1)).u16(134 + 18, 2).u16(174 + 18, 3);
    // Terminal 4's groups: category 10 to printer 3 with backup -7, category 20 to printer 25,
    // category 30 to printer 7 (location 77).
    records[6].u16(178, static_cast<std::uint16_t>(-7)).u16(184, 25).u16(192, 7);
    KitchenSite k(records);
    const std::vector<std::string> told = {
        "3:Remote printer 7: location 77 is none of 1 to 5, it prints nothing",
        "3:Remote printer 8: channel 99 is none of 0 to 15, it prints nothing",
        "3:Remote printer 9: type 999 is none of 1 to 23, printed without size and cut commands",
        "3:Remote printer 10: type -1 is none of 1 to 23, printed without size and cut commands",
        "3:Terminal 4 group 1: backup printer -7 is none of 1 to 20, taken as no backup",
        "3:Terminal 4 group 2: printer 25 is none of 1 to 20, its lines are not printed",
        "3:Terminal 4 group 3: printer 7 has no location, its lines are not printed",
    };
    EXPECT_EQ(k.shown.lines, told);
    const std::string events = testsupport::read_file(platform::resolve_path("C:\\Pos\\EVENT0.LOG"));
    for (const char* e : {"Printer 7 location 77 refused", "Terminal 4 G2 printer 25 refused",
                          "Terminal 4 G1 backup -7 refused"})
        EXPECT_NE(events.find(e), std::string::npos) << e;
    // The backup that is none: the burger's prefix names printer 3's location three times.
    EXPECT_EQ(std::vector<std::int16_t>(k.kitchen.tables().group(4, 1), k.kitchen.tables().group(4, 1) + 4),
              (std::vector<std::int16_t>{10, 3, 3, 3}));

    k.shown.lines.clear();
    // Burger and fries (categories 10 and 30) print on printer 3 but not on printer 7 (category
    // 30's), the drinks (category 20) go to printer 25: the order hears of both, once each.
    k.post({item("10100", "BURGER  "), item("50100", "COLA    "), item("10200", "FRIES   "),
            item("50200", "LEMONADE")});
    EXPECT_EQ(k.spooled(3).rfind("\\\x13\x13\x13", 0), 0u);
    EXPECT_EQ(occurrences(k.spooled(3), "BURGER"), 1);
    EXPECT_EQ(occurrences(k.spooled(3), "FRIES"), 1);
    EXPECT_EQ(k.spooled(5), "");
    EXPECT_EQ(k.shown.lines,
              (std::vector<std::string>{
                  "3:Order 001042: a line is not printed on the kitchen printers: printer 7 has location 77, none of 1 to 5",
                  "3:Order 001042: a line is not printed on the kitchen printers: printer 25 is none of 1 to 20"}));
}

}  // namespace
}  // namespace pos::biz::testing
