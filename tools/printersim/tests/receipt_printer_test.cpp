// The receipt printer of the printer simulator against the terminal's own port slots: the drawer
// kick on its tape, the status byte it answers, the drawer pushed shut by a command and the paper
// taken away.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/devices/port_slots.h"
#include "tools/printersim/mux_simulator.h"
#include "tools/printersim/printer_decoder.h"
#include "tools/printersim/printer_site.h"

namespace pos::tools {
namespace {

std::string receipt_bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

TEST(ReceiptTape, TheDrawerKickIsALineAndTheStatusRequestLeavesNoMark) {
    // The kick is five bytes, and its 25 and 250 must go with it or they would show before THANK
    // YOU. In the last case the input ends before those two, and the drawer line is still due.
    struct Case {
        const char* name;
        std::string sent;
        std::string tape;
    } cases[] = {
        {"a kick between two lines", "TOTAL 8.95\n" + receipt_bytes({0x1B, 'p', 0, 25, 250}) + "THANK YOU\n",
         "TOTAL 8.95\n-------- drawer opened --------\nTHANK YOU\n"},
        {"a status request", "A\n" + receipt_bytes({0x10, 0x04, 0x01}) + "B\n", "A\nB\n"},
        {"a kick cut short at the end", "A\n" + receipt_bytes({0x1B, 'p', 0}), "A\n-------- drawer opened --------\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_printer_bytes(c.sent, CommandSet::kEscPos), c.tape) << c.name;
}

// Stands in for the waits PortSlots asks of a DevicePause, so that the tests do not sit through
// them.
class NoPause : public shell::DevicePause {
  public:
    void pause_ms(int) override {}
};

class ReceiptPrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(port.ok());
        SimPrinter p;
        p.receipt = true;
        port.set_printer(0, p);
        const std::string socket = (site.path() / "com3.lines").string();
        ASSERT_TRUE(port.serve_lines(socket));
        auto& reg = platform::Registry::machine();
        // The slots are told only port number 3, so these two names have to lead to the
        // simulator's device and line socket before a test first uses the slots.
        ASSERT_TRUE(reg.write_string("Ports", "COM3", port.device_path()));
        ASSERT_TRUE(reg.write_string("Ports", "COM3 Lines", socket));
        sim.start();
    }
    void TearDown() override { sim.stop(); }
    int drawer_flag() {
        // The failed field carries the drawer's state here, not an error: 0 is shut, 1 is open. In
        // print the same field is 0 when the text went out.
        shell::PrintStatus status;
        slots.PrinterDrawerStatus(3, 1, status);
        return status.failed;
    }
    int print(const std::string& text) {
        shell::PrintStatus status;
        slots.Print(3, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), status);
        return status.failed;
    }

    testsupport::TempSiteRoot site;
    MuxSimulator sim;
    // Members are built in the order they are declared, so sim must stand above port, whose
    // initializer calls it, and pause above slots, which is given it.
    SimulatedPort& port = sim.add_port("COM3", 0);
    NoPause pause;
    shell::PortSlots slots{pause, [](std::string_view) {}};
};

TEST_F(ReceiptPrinterTest, TheDrawerOpensOnTheKickAnswersItsStateAndClosesOnTheCommand) {
    // 0x16 is 0001 0110 and 0x12 is 0001 0010: they differ in bit 2 alone, which is set while the
    // drawer is shut.
    EXPECT_EQ(receipt_status_byte(false), 0x16);
    EXPECT_EQ(receipt_status_byte(true), 0x12);
    EXPECT_EQ(drawer_flag(), 0);  // closed
    EXPECT_EQ(print("CASH 10.00\n" + receipt_bytes({0x1B, 'p', 0, 25, 250})), 0);
    EXPECT_EQ(drawer_flag(), 1);  // open: bit 2 clear
    EXPECT_TRUE(port.drawer_open(0));
    EXPECT_EQ(port.drawer_kicks(0), 1);
    EXPECT_NE(port.text(0).find(kDrawerLine), std::string::npos);
    port.set_drawer_open(0, false);
    EXPECT_EQ(drawer_flag(), 0);
    // The paper taken away: CTS off, and the print fails without a byte out.
    const std::size_t before = port.received(0).size();
    port.set_ready(0, false);
    EXPECT_EQ(print("NEXT\n"), 1);
    EXPECT_EQ(port.received(0).size(), before);
}

TEST(ReceiptPrinterSite, TheSimulatorTakesAReceiptPrinterOnAParallelPortAndClosesItsDrawer) {
    testsupport::TempSiteRoot site;
    // The 0 puts the printer on the port without a multiplexer, and the true makes it a receipt
    // printer, as the start message checked below shows.
    PrinterSite printers({PortWiring{"LPT1", 0, {}, true}}, {});
    std::ostringstream out;
    ASSERT_TRUE(printers.start(out)) << printers.error();
    EXPECT_NE(out.str().find("LPT1: receipt printer with cash drawer"), std::string::npos) << out.str();
    SimulatedPort* port = printers.simulator().port("LPT1");
    ASSERT_NE(port, nullptr);
    // Opened directly, with no kick sent, so that the command has a drawer to shut; with one
    // already shut, the check of drawer_open after it would prove nothing.
    port->set_drawer_open(0, true);
    printers.command("close LPT1", out);
    EXPECT_FALSE(port->drawer_open(0));
    EXPECT_NE(out.str().find("LPT1: drawer closed"), std::string::npos);
    printers.stop(out);
}

}  // namespace
}  // namespace pos::tools
