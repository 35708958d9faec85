// A burger sold in Pelmora's window while the kitchen's printer simulator is not running: the
// file server keeps the grill's ticket and says on its console that the grill is off; the ticket
// comes out, once, when the simulator (the real printersim program) starts, and is in the grill's
// file while the simulator runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(PelmoraOnDemoSite, ABurgerSoldWhileThePrinterIsDownIsPrintedOnceWhenThePrinterComes) {
    const SaleScript sale{"1001", "21", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    keep_screenshot("pelmora_x_kitchen_burger_rung");
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    keep_screenshot("pelmora_x_kitchen_burger_sent");

    const auto orders = orders_once_posted(", 1 line\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    const std::string number = orders[0].number;
    EXPECT_NE(console().find("TKV_FS: order " + number + " posted from terminal 4, 1 line\n"),
              std::string::npos)
        << console();
    // The grill, and the pizza station that backs it up, are off: their port is not there.
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return console().find("TKV_FS: PR OFF:   1:01   1:02   \n") != std::string::npos; },
        kScreenLimitMs))
        << console();

    testsupport::SpawnedProgram sim(20000);
    ASSERT_TRUE(start_printer_simulator(sim));
    const auto grill = site.path() / "printers" / "COM1-01.txt";
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return testsupport::read_file(grill).find("-------- cut --------") != std::string::npos; },
        kScreenLimitMs))
        << console() << simulator_output();
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return console().find("TKV_FS: remote printers ready again\n") != std::string::npos; },
        kScreenLimitMs))
        << console();
    const std::string ticket = testsupport::read_file(grill);
    EXPECT_EQ(ticket.rfind(number + " ", 0), 0u) << ticket;
    EXPECT_EQ(count(ticket, "CLASSIC"), 1u) << ticket;
    EXPECT_EQ(count(ticket, "-------- cut --------"), 1u) << ticket;
    keep_screenshot("pelmora_x_kitchen_after_print");

    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait_exit(kScreenLimitMs), 0);
    // The simulator shows on its console what it printed, and took nothing more at its end.
    EXPECT_EQ(count(simulator_output(), "==== COM1 channel 1"), 1u) << simulator_output();
}

}  // namespace
}  // namespace pos::xtest
