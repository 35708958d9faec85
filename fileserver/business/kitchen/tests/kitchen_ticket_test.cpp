// Kitchen tickets of posted orders, byte for byte as the printers get them.
#include <gtest/gtest.h>

#include "fileserver/business/kitchen/printer_commands.h"
#include "fileserver/business/kitchen/tests/kitchen_test_site.h"

namespace pos::biz::testing {
namespace {

const std::string kEsc = "\x1B";

class KitchenTicketTest : public ::testing::Test {
  protected:
    KitchenSite k;
};

// The bar's ticket (type 22) for one line, written out from the layout.
TEST_F(KitchenTicketTest, ATicketHasItsPrefixHeaderLineFeedAndCut) {
    k.post({item("50100", "COLA    ")});
    std::string want = "\\\x22\x22\x22";                                       // COM2 channel 2, three times
    want += "\r" + std::string(38, ' ') + "\r\n";                              // (type 22 has no wide print)
    want += kEsc + "!\x10" + "001042 TBL07   0042" + kEsc + "!\x01" + "\r\n";  // order, table, owner
    want += "12s 03g 12:30 06-15 05   04 t 001" + kEsc + "!\x01";              // server, guests, time, date
    want += "\n\n" + kEsc + "!\x10" + "  COLA    " + kEsc + "!\x01" + "\r";    // quantity 1, the name
    want += "\r" + std::string(20, '\n');                                      // feed count 20
    want += "\r\n\x1DVB\x08";                                                  // cut with feed
    EXPECT_EQ(k.spooled(5), want);
    EXPECT_EQ(k.routed, 1);
}

TEST_F(KitchenTicketTest, AnOrderSplitAcrossTwoPrintersPrintsEachLineOnceOnEach) {
    k.post({item("10100", "BURGER  ", "    2.00"), item("50100", "COLA    "), item("10200", "FRIES   "),
            item("10100", "BURGER  ").set(29, 'V'),    // void
            item("91000", "DISCOUNT"),                 // a special item
            item("10300", "FUEL    ").set(79, 'F')});  // a fuel line
    const std::string grill = k.spooled(3);
    const std::string bar = k.spooled(5);
    // BURGER reaches printer 3 through categories 10 and 30: printed there once.
    EXPECT_EQ(occurrences(grill, "\\"), 1);
    EXPECT_EQ(grill.rfind("\\\x13\x13\x13", 0), 0u);
    EXPECT_EQ(occurrences(grill, "001042 TBL07   0042"), 1);
    EXPECT_EQ(occurrences(grill, "2 BURGER  "), 1);
    EXPECT_EQ(occurrences(grill, "FRIES"), 1);
    EXPECT_EQ(occurrences(grill, "DISCOUNT") + occurrences(grill, "FUEL"), 0);
    const std::string cut13 = "\r" + std::string(20, '\n') + kEsc + "d\x09" + kEsc + "i";
    EXPECT_EQ(occurrences(grill, kEsc + "d\x09" + kEsc + "i"), 1);
    EXPECT_EQ(grill.substr(grill.size() - cut13.size()), cut13);
    // Type 13 starts its ticket wide.
    EXPECT_EQ(grill.substr(4, 4), kEsc + "! \r");
    EXPECT_EQ(occurrences(bar, "\\"), 1);
    EXPECT_EQ(occurrences(bar, "COLA"), 1);
    EXPECT_EQ(occurrences(bar, "\x1DVB\x08"), 1);
    // The void, special and fuel lines are not counted.
    EXPECT_EQ(k.routed, 3);
    EXPECT_EQ(k.spooled(1), "");
}

TEST_F(KitchenTicketTest, AnItemCodeOfFewerDigitsRoutesEveryItemItBegins) {
    k.post({item("55555", "SHAKE   "), item("60000", "CAKE    ")});
    EXPECT_EQ(occurrences(k.spooled(5), "SHAKE"), 1);
    EXPECT_EQ(occurrences(k.spooled(5), "CAKE"), 0);
    // The extra groups route category 40 (item 777) for every terminal that has routing.
    k.post({item("77700", "SPECIAL ")});
    EXPECT_EQ(occurrences(k.spooled(5), "SPECIAL"), 1);
}

TEST_F(KitchenTicketTest, TheSequenceNumberFollowsTheOrderNumberAndWrapsAfter99) {
    k.post({item("50100", "COLA    ")});
    k.post({item("50100", "COLA    ")});  // the same order again
    EXPECT_EQ(k.kitchen.ticket().sequence(), 1);
    EXPECT_EQ(occurrences(k.spooled(5), " t 001"), 2);
    for (int n = 2; n <= 100; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%06d", 2000 + n);
        k.post({item("50100", "COLA    ").at(20, number)});
    }
    EXPECT_EQ(k.kitchen.ticket().sequence(), 1);
}

TEST_F(KitchenTicketTest, NoTicketWithoutRoutedLinesNorWhileRemotePrintingIsOff) {
    std::int16_t count = 0;
    k.kitchen.route_order_to_printers(1, count, k.ctx.order.header);
    EXPECT_EQ(k.spooled(3) + k.spooled(5), "");

    KitchenSite off(kitchen_records(20, 2, 1));
    off.post({item("50100", "COLA    ")});
    EXPECT_EQ(off.routed, 0);
    EXPECT_EQ(off.spooled(5), "");
}

TEST_F(KitchenTicketTest, TextCanNeverReadAsAPrefixOrTheEndOfText) {
    k.post({item("50100", std::string("CO\\A\xFF\0X ", 8))});
    const std::string bar = k.spooled(5);
    EXPECT_EQ(occurrences(bar, "\\"), 1);
    EXPECT_EQ(occurrences(bar, "\xFF"), 0);
    EXPECT_EQ(occurrences(bar, "CO A  X "), 1);
}

TEST_F(KitchenTicketTest, MessageLinesPrintTheirTextInRed) {
    // A modifier line of the bar's printer (type 22: red ESC r 1, black ESC r 0).
    k.post({item("50100", "COLA    "), item("50200", "        ", "        ").at(45, "NO ICE").set(79, 'm')});
    const std::string want =
        "\r\n" + kEsc + "!\x10" + kEsc + "r1" + "       NO ICE" + kEsc + "!\x01" + "\r" + kEsc + "r0";
    EXPECT_EQ(occurrences(k.spooled(5), want), 1);
}

TEST_F(KitchenTicketTest, AFeedCountOf20EndsTypes5And11WithAFeedOf20) {
    for (int type : {5, 11}) EXPECT_EQ(printer_commands(type, 20).end, kEsc + "a\x14") << type;
    EXPECT_EQ(printer_commands(5, 3).end, kEsc + "a\x05");
    EXPECT_EQ(height_command(16, true), kEsc + "h1");
    EXPECT_EQ(height_command(15, true), "");
    EXPECT_EQ(printer_commands(0, 10).size_on, "\x04");
    EXPECT_EQ(printer_commands(99, 10).end, "");
}

TEST_F(KitchenTicketTest, ACustomerOrderPrintsItsPhoneBlockAndTheCustomerRecord) {
    KitchenSite d([] {
        auto r = kitchen_records();
        Rec customer("1612345");
        customer.text(22, "JANE DOE                ").text(46, "12 HARBOUR ROAD         ");
        customer.text(70, "PORTSEA                 ").text(94, "555 0100                ");
        r.push_back(customer);
        return r;
    }());
    // Delivery, customer "  12345 ": the routed line's bytes 95-103 come from the header.
    std::memcpy(d.ctx.order.header + 31, "6  1", 4);
    std::memcpy(d.ctx.order.header + 75, "2345 ", 5);
    d.post({item("50100", "COLA    ")});
    std::string phone(38, ' ');
    phone.replace(2, 7, "Phone #");
    phone.replace(10, 8, "  12345 ");
    phone.replace(23, 7, "DELIVER");
    const std::string bar = d.spooled(5);
    EXPECT_EQ(occurrences(bar, "\r\n" + kEsc + "!\x10" + phone + kEsc + "!\x01\r\n"), 1);
    EXPECT_EQ(occurrences(bar, kEsc + "!\x10" + "JANE DOE                " + kEsc + "!\x01\r\n"), 1);
    EXPECT_EQ(occurrences(bar, "555 0100"), 1);
}

// A ticket the printer's ring has no room for is never cut or lost: it waits whole, with an
// alert, and goes in once the printer has made room; the other printers print theirs at once.
TEST_F(KitchenTicketTest, ATicketThatDoesNotFitWaitsWholeUntilThePrinterMakesRoom) {
    // 10 000 bytes wait on printer 5 (a full ring); 9 950 leave too little room for a ticket.
    for (std::size_t waiting :
         {std::size_t{routing::kRegionBytes}, std::size_t{routing::kRegionBytes - 50}}) {
        KitchenSite site;
        std::string filler(waiting, 'x');
        ASSERT_TRUE(site.kitchen.spool().put_ticket(5, reinterpret_cast<const std::uint8_t*>(filler.data()),
                                                    filler.size(), -1));
        site.post({item("50100", "COLA    "), item("10100", "BURGER  ")});
        EXPECT_EQ(site.spooled(5), filler) << waiting;
        EXPECT_EQ(occurrences(site.spooled(3), "BURGER"), 1) << waiting;
        ASSERT_FALSE(site.shown.lines.empty());
        EXPECT_EQ(site.shown.lines.back(), "3:Remote Printer 5 Spool Full, Ticket Waits") << waiting;
        EXPECT_EQ(site.kitchen.waiting_text(), 1u);
        // The printer takes what waited before it.
        site.kitchen.spool().discard(5);
        EXPECT_EQ(occurrences(site.spooled(5), "COLA"), 1) << waiting;
        EXPECT_EQ(site.kitchen.waiting_text(), 0u);
    }
}

TEST_F(KitchenTicketTest, APrinterWhoseChannelDoesNotFitItsLocationByteGetsNoTicketAndEachOrderSaysSo) {
    auto records = kitchen_records();
    records[2].u16(174 + 8, 17).u16(134 + 8, 5);  // printer 5: port 5, channel 17
    KitchenSite bad(records);
    EXPECT_NE(std::find(bad.shown.lines.begin(), bad.shown.lines.end(),
                        "3:Remote printer 5: channel 17 is none of 0 to 15, it prints nothing"),
              bad.shown.lines.end());
    bad.shown.lines.clear();
    bad.post({item("50100", "COLA    ")});
    EXPECT_EQ(bad.spooled(5), "");
    EXPECT_EQ(bad.shown.lines, (std::vector<std::string>{
                                   "2:Bad Remote Printer Location 17",
                                   "3:Order 001042: a line is not printed on the kitchen printers: printer 5 has "
                                   "channel 17, none of 0 to 15"}));
}

// A group's other printers only give the prefix its further locations. One whose location is
// outside 1-5 or whose channel is above 15 is told when the routing is loaded and taken as no
// backup: the location before it stands, and the line still prints on the group's own printer
// without a further alert. (The group's own printer being such drops the line with "Bad Remote
// Printer Location %d" and the order's alert: see the test above and the dues tests.)
TEST_F(KitchenTicketTest, ABadPrinterBehindTheGroupsOwnIsToldAndGivesNoLocationOfItsOwn) {
    struct Case {
        const char* name;
        int location, channel;  // of printer 7
        int second, third;      // the group's words 3 and 4 (the bar's group: category 20)
        std::string prefix;
    };
    const Case cases[] = {
        {"a location outside 1-5", 7, 4, 7, 0, "\\\x22\x22\x22"},
        {"a channel above 15", 2, 16, 3, 7, "\\\x22\x13\x13"},
    };
    const std::string told = "3:Terminal 4 group 2: backup printer 7 has no location, taken as no backup";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto records = kitchen_records();
        records[2]
            .u16(94 + 12, 22)
            .u16(134 + 12, static_cast<std::uint16_t>(c.location))
            .u16(174 + 12, static_cast<std::uint16_t>(c.channel));
        records.back()
            .u16(186, static_cast<std::uint16_t>(c.second))
            .u16(188, static_cast<std::uint16_t>(c.third));
        KitchenSite site(records);
        EXPECT_NE(std::find(site.shown.lines.begin(), site.shown.lines.end(), told), site.shown.lines.end());
        site.shown.lines.clear();
        site.post({item("50100", "COLA    ")});
        const std::string bar = site.spooled(5);
        EXPECT_EQ(bar.substr(0, 4), c.prefix);
        EXPECT_EQ(occurrences(bar, "COLA"), 1);
        EXPECT_EQ(site.routed, 1);
        EXPECT_EQ(site.shown.lines, std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace pos::biz::testing
