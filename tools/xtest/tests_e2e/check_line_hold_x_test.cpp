// Holding an item in Pelmora's window on terminal 4 of the demo site, with the kitchen's printer
// simulator running: 1001 opens order 12 and rings CLASSIC, CHEESE and BACON, touches CHEESE on
// the order line list (the line editor opens on it), touches HOLDtoggle on the check options and
// sends. ORDER.QUE holds CHEESE with 'H' at byte 29; the grill's ticket has CLASSIC and BACON only.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

TEST_F(PelmoraOnDemoSite, AHeldItemGoesToTheQueueMarkedAndTheKitchenPrintsTheOthers) {
    testsupport::SpawnedProgram sim(20000);
    ASSERT_TRUE(start_printer_simulator(sim));
    const SaleScript sale{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    const auto rung = driver->wait_for([](const TouchMap& m) { return order_list_lines(m).size() == 3; });
    ASSERT_TRUE(rung) << diagnostics();
    ASSERT_TRUE(driver->touch(list_row(*rung->first("list"), 2))) << diagnostics();
    // The editor shows CHEESE's check on the prompt and the check options beside the list.
    const auto editing = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Ck# 1") && m.key("HOLDtoggle") != nullptr;
    });
    ASSERT_TRUE(editing) << diagnostics();
    keep_screenshot("pelmora_x_hold_editor");
    ASSERT_TRUE(driver->touch(*editing->key("HOLDtoggle"))) << diagnostics();
    const auto held = driver->wait_for([](const TouchMap& m) { return field_shows(m, "*On HOLD*"); });
    ASSERT_TRUE(held) << diagnostics();
    keep_screenshot("pelmora_x_hold_on_hold");
    const auto lines = order_list_lines(*held);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("CHEESE"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("H11002"), std::string::npos) << lines[1];
    // CLEAR ends the editor; the order screen's keys come back.
    ASSERT_NE(held->key("CLEAR"), nullptr) << diagnostics();
    ASSERT_TRUE(driver->touch(*held->key("CLEAR"))) << diagnostics();
    const auto back = driver->wait_for([](const TouchMap& m) { return m.key("Send") != nullptr && m.key("HOLDtoggle") == nullptr; });
    ASSERT_TRUE(back) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();

    const auto orders = orders_once_posted(", 3 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    std::string marks;
    for (const std::string& l : orders[0].lines) marks += l.substr(30, 5) + l[29] + "|";
    EXPECT_EQ(marks, "11001 |11002H|11003 |");
    const auto grill = site.path() / "printers" / "COM1-01.txt";
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return testsupport::read_file(grill).find("-------- cut --------") != std::string::npos; },
        kScreenLimitMs))
        << console() << simulator_output();
    const std::string ticket = testsupport::read_file(grill);
    EXPECT_NE(ticket.find("CLASSIC"), std::string::npos) << ticket;
    EXPECT_NE(ticket.find("BACON"), std::string::npos) << ticket;
    EXPECT_EQ(ticket.find("CHEESE"), std::string::npos) << ticket;
    keep_screenshot("pelmora_x_hold_sent");
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait_exit(kScreenLimitMs), 0);
}

// A line voided before it was ever sent: with the demo terminal's resend-voids off it does not go
// to the server at all; the order posts with the other line only.
TEST_F(PelmoraOnDemoSite, ALineVoidedBeforeItsFirstSendIsNotSent) {
    const SaleScript sale{"1001", "14", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    const auto rung = driver->wait_for([](const TouchMap& m) { return order_list_lines(m).size() == 2; });
    ASSERT_TRUE(rung) << diagnostics();
    ASSERT_TRUE(driver->touch(list_row(*rung->first("list"), 2))) << diagnostics();
    const auto editing = driver->wait_for([](const TouchMap& m) { return m.key("VOIDtoggle") != nullptr; });
    ASSERT_TRUE(editing) << diagnostics();
    ASSERT_TRUE(driver->touch(*editing->key("VOIDtoggle"))) << diagnostics();
    const auto voided = driver->wait_for([](const TouchMap& m) {
        const auto lines = order_list_lines(m);
        return lines.size() == 2 && lines[1].find("V11002") != std::string::npos;
    });
    ASSERT_TRUE(voided) << diagnostics();
    keep_screenshot("pelmora_x_void_unsent");
    ASSERT_TRUE(driver->touch(*voided->key("CLEAR"))) << diagnostics();
    const auto back = driver->wait_for([](const TouchMap& m) { return m.key("Send") != nullptr && m.key("VOIDtoggle") == nullptr; });
    ASSERT_TRUE(back) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    const auto orders = orders_once_posted(", 1 line\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    ASSERT_EQ(orders[0].lines.size(), 1u);
    EXPECT_EQ(orders[0].lines[0].substr(30, 5), "11001");
}

}  // namespace
}  // namespace pos::xtest
