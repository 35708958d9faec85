// The demo site's kitchen printers when no printer simulator runs: the site maps every printer
// port below its root (never to a real serial device), TKV_FS keeps a ticket it cannot print and
// says so on the console with the printer-off line, and the ticket comes out once, on the real
// printersim program, when that starts; its files have the ticket while it still runs.
#include "fileserver/program/tests_e2e/fs_e2e_harness.h"
#include "common/serial/serial_line_bridge.h"
#include "platform/registry.h"
#include "platform/serial_names.h"
#include "tools/printersim/printer_decoder.h"

namespace pos::fs::e2e {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(DemoSiteTest, EveryPrinterPortOfTheDemoSiteIsTheSimulatorsBelowTheSiteRoot) {
    for (int n = 1; n <= 4; ++n) {
        const std::string com = "COM" + std::to_string(n);
        EXPECT_EQ(platform::serial_device_path(com),
                  (site.path() / "run" / ("printersim-" + com + ".tty")).string());
        EXPECT_EQ(serial::line_bridge_socket(com),
                  (site.path() / "run" / ("printersim-" + com + ".lines")).string());
        EXPECT_FALSE(platform::serial_port_present(com)) << com;
    }
    // Laid out again: a device that somebody set is kept, a simulator's pseudo-terminal left in
    // the registry by an older run is replaced.
    auto& reg = platform::Registry::machine();
    ASSERT_TRUE(reg.write_string("Ports", "COM3", "/dev/ttyUSB0"));
    ASSERT_TRUE(reg.delete_value("Ports", "COM3 Lines"));
    ASSERT_TRUE(reg.write_string("Ports", "COM2", "/dev/pts/9"));
    ASSERT_TRUE(testsupport::make_demo_site(site.path())) << testsupport::read_file(site.path() / "make.out");
    EXPECT_EQ(platform::serial_device_path("COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(serial::line_bridge_socket("COM3"), std::nullopt);
    EXPECT_EQ(platform::serial_device_path("COM2"), (site.path() / "run/printersim-COM2.tty").string());
}

// An order line of terminal 5 (whose routing sends burgers to the grill, COM1 channel 1).
std::vector<std::uint8_t> grill_line(const std::string& order, const char* item, const char* name) {
    auto l = order_line(order, item, name, "    8.95");
    std::memcpy(l.data() + 16, "05", 2);
    return l;
}

class PrintersDown : public DemoSiteTest {
  protected:
    // Sends a one-line order from terminal 5; its number.
    std::string send_order(Link& terminal, const char* item, const char* name) {
        std::string order;
        std::vector<std::uint8_t> header;
        EXPECT_TRUE(open_order(terminal, order, header));
        std::memcpy(header.data() + 99, "001000001", 9);  // one line sent, one new
        terminal.send(5, type1(4, header));
        terminal.send(5, transaction(1, 1, grill_line(order, item, name)));
        return order;
    }
    std::string grill_paper() const {
        return testsupport::read_file(site.path() / "printers" / "COM1-01.txt");
    }
    std::string sim_out() const { return testsupport::read_file(site.path() / "sim.out"); }
};

TEST_F(PrintersDown, ATicketSentWhileThePrinterIsDownIsHeldWithTheAlertAndPrintedOnceWhenItComes) {
    Spawned ts;
    ASSERT_TRUE(ts.start(pos_dir / "TKV_TS", {}, pos_dir,
                         {"POS_PORT=" + std::to_string(port), "POS_CONSOLE_STATUS=1"},
                         site.path() / "ts.out"));
    Link terminal;
    frames::CTermMsg m;
    ASSERT_TRUE(link_terminal(terminal, &m)) << ts_out();

    const std::string first = send_order(terminal, "11001", "CLASSIC ");
    const std::string posted = "TKV_FS: order " + first + " posted from terminal 5, 1 line\n";
    const std::string off = "TKV_FS: PR OFF:   1:01   \n";
    ASSERT_TRUE(poll_for([&] { return ts_out().find(posted) != std::string::npos; }, 30000)) << ts_out();
    ASSERT_TRUE(poll_for([&] { return ts_out().find(off) != std::string::npos; }, 30000)) << ts_out();

    Spawned sim;
    ASSERT_TRUE(sim.start(built_path("tools/printersim/printersim"),
                          {"--site", site.path().string(), "--out", (site.path() / "printers").string(),
                           "--type", "COM1:2=22", "--type", "COM2:0=16", "COM1/2", "COM2"},
                          site.path(), {}, site.path() / "sim.out"));
    // The file has the ticket while the simulator still runs.
    ASSERT_TRUE(poll_for([&] { return grill_paper().find(tools::kCutLine) != std::string::npos; }, 30000))
        << ts_out() << sim_out();
    ASSERT_TRUE(poll_for(
        [&] { return ts_out().find("TKV_FS: remote printers ready again\n") != std::string::npos; }, 30000))
        << ts_out();
    EXPECT_NE(sim_out().find("==== COM1 channel 1 ====\n" + first + " "), std::string::npos) << sim_out();

    // A second order prints behind it: the first ticket came out once.
    const std::string second = send_order(terminal, "11002", "CHEESE  ");
    ASSERT_TRUE(poll_for([&] { return count(grill_paper(), tools::kCutLine) == 2; }, 30000)) << grill_paper();
    const std::string paper = grill_paper();
    EXPECT_EQ(count(paper, "CLASSIC"), 1u) << paper;
    EXPECT_EQ(count(paper, "CHEESE"), 1u) << paper;
    EXPECT_LT(paper.find(first + " "), paper.find(second + " ")) << paper;
    EXPECT_EQ(count(ts_out(), off), 1u) << ts_out();

    terminal.close();
    ts.signal(SIGTERM);
    EXPECT_EQ(ts.wait_exit(40000), 0);
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait_exit(60000), 0);
    // Once the simulator has quit, the site's ports are not there again.
    EXPECT_FALSE(platform::serial_port_present("COM1"));
}

}  // namespace
}  // namespace pos::fs::e2e
