// Tickets of a posted order all the way to the printers: the routing worker's passes send the
// spool through the multiplexers of the printer simulator on pseudo-terminals.
#include <gtest/gtest.h>

#include "fileserver/business/kitchen/tests/kitchen_test_site.h"
#include "tools/printersim/mux_simulator.h"
#include "tools/printersim/printer_decoder.h"
#include "tools/printersim/testsupport/site_ports.h"

namespace pos::biz::testing {
namespace {

// Runs the kitchen's routing worker against simulated multiplexers under a clock the test moves by
// hand. The simulator is wired and started before the worker opens its ports, and the passes then
// carry what was spooled to the printers.
class KitchenOnPrinters : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tools::testing::wire_site_ports(sim, k.site.path(), [](const std::string& name) {
            tools::SimPrinter printer;
            // The type decides which commands a simulated printer understands, so it has to suit
            // the kitchen's own printer records; the two types here cut with different commands.
            printer.type = name == "COM2" ? 22 : 13;
            return printer;
        }));
        sim.start();
        routing::RoutingOutputs out;
        out.now_ms = [this] { return now_ms; };
        k.kitchen.set_outputs(out);
        // The worker's pauses do nothing, so the passes run without waiting and only now_ms moves
        // time on, 250 ms a pass.
        k.kitchen.worker().set_pause([](int) {});
        k.kitchen.worker().configure(k.kitchen.printer_ports());
        k.kitchen.worker().open_ports();
    }
    void TearDown() override { sim.stop(); }
    void passes(int n) {
        for (int i = 0; i < n; ++i) {
            now_ms += 250;
            k.kitchen.worker().run_pass();
        }
    }

    KitchenSite k;
    tools::MuxSimulator sim;
    std::int64_t now_ms = 0;
};

TEST_F(KitchenOnPrinters, AnOrderSplitAcrossTwoPrintersComesOutOnEachAsOneTicket) {
    // The second burger, with 'V' at byte 29, is counted with the first as "2 BURGER" although
    // other items lie between them. The discount and the fuel line reach neither ticket.
    k.post({item("10100", "BURGER  ", "    2.00"), item("50100", "COLA    "), item("10200", "FRIES   "),
            item("10100", "BURGER  ").set(29, 'V'), item("91000", "DISCOUNT"),
            item("10300", "FUEL    ").set(79, 'F')});
    // Taken before the passes, which empty the spool. The four prefix bytes are cut off because
    // the multiplexer uses them to choose the channel and does not pass them on.
    const std::string grill = k.spooled(3).substr(4);  // what follows the prefix
    const std::string bar = k.spooled(5).substr(4);
    passes(2);
    EXPECT_EQ(sim.port("COM1")->received(3), grill);
    EXPECT_EQ(sim.port("COM2")->received(2), bar);
    EXPECT_EQ(sim.port("COM1")->received(1) + sim.port("COM1")->received(2), "");
    // CR and 20 line feeds before each cut.
    const std::string feed = "\r" + std::string(20, '\n');
    // The literal is split after \x1B because the 'd' that follows is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(occurrences(sim.port("COM1")->received(3), feed + "\x1B"
                                                                "d\x09\x1B"
                                                                "i"),
              1);
    EXPECT_EQ(occurrences(sim.port("COM2")->received(2), feed + "\r\n\x1DVB\x08"), 1);
    EXPECT_EQ(sim.port("COM1")->text(3),
              "001042 TBL07   0042\n"
              "12s 03g 12:30 06-15 03   04 t 001\n"
              "\n"
              "2 BURGER\n"
              "\n"
              "  FRIES\n"
              "-------- cut --------\n");
    EXPECT_EQ(sim.port("COM2")->text(2),
              "001042 TBL07   0042\n"
              "12s 03g 12:30 06-15 05   04 t 001\n"
              "\n"
              "  COLA\n"
              "-------- cut --------\n");
}

TEST_F(KitchenOnPrinters, TheJournalAndTheTicketsShareThePrintersInTurn) {
    auto& com1 = *sim.port("COM1");
    // Journal and ticket leave through the same port, COM1, on channels 1 and 3, so each text must
    // arrive under its own address.
    k.kitchen.journal_print_record(Line().at(0, "0017").set(8, '0').at(20, "001042").b);
    k.post({item("10100", "BURGER  ")});
    passes(2);
    EXPECT_EQ(com1.text(1).substr(0, 14), "H#001042-0017 ");
    EXPECT_EQ(occurrences(com1.text(3), "BURGER"), 1);
}

}  // namespace
}  // namespace pos::biz::testing
