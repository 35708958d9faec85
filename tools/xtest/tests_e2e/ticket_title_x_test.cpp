// Three burgers rung on terminal 4 of the demo site as a person rings them, on the real Pelmora
// under an X server of its own, with the kitchen's printer simulator running: the Active panel
// counts the items as each is rung, and the grill's ticket title carries the order number at
// positions 0-5 and the server number of the order's lines at positions 15-18. Pictures of the
// screen are kept as pelmora_x_ticket_*.png.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr std::size_t kTitleServer = 15;

// The sign-on dialog, each OK box on the way (the receipt printer is not built) acknowledged.
bool at_sign_on(TouchDriver& driver) {
    auto ok_box = [](const TouchMap& x) {
        return x.button("OK") && !x.button("Cancel") && !x.shows_window("PELMORA");
    };
    for (int box = 0; box < 6; ++box) {
        auto m = driver.wait_for([&](const TouchMap& x) { return sign_on_dialog_shown(x) || ok_box(x); },
                                 kLoadLimitMs);
        if (!m) return false;
        if (sign_on_dialog_shown(*m)) return true;
        if (!driver.touch(*m->button("OK"))) return false;
        if (!driver.wait_for_change(m->generation, [&](const TouchMap& x) { return !ok_box(x); }))
            return false;
    }
    return false;
}

// The first line of a printer's paper, as the simulator decodes it.
std::string first_line(const std::string& paper) {
    return paper.substr(0, paper.find('\n'));
}

TEST_F(PelmoraOnDemoSite, TheActivePanelCountsTheItemsAndTheTicketTitleCarriesTheServerAt15) {
    testsupport::SpawnedProgram sim(20000);
    ASSERT_TRUE(start_printer_simulator(sim));

    start_pelmora();
    ASSERT_TRUE(at_sign_on(*driver)) << diagnostics();
    const SaleScript order{"1001", "21", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, order)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, order)) << diagnostics();
    // Each item touched: its line arrives and the Active panel shows the count so far. Three
    // different items: terminal 4 combines a repeated item into its earlier line.
    int count = 0;
    for (const char* item : {"CLASSIC", "CHEESE", "BACON"}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(ring_items(*driver, SaleScript{"1001", "21", {item}, "Send"})) << diagnostics();
        const std::string shown = std::to_string(++count);
        ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) { return m.key(shown) != nullptr; }))
            << diagnostics();
    }
    keep_screenshot("pelmora_x_ticket_three_rung");
    ASSERT_TRUE(send_order(*driver, order)) << diagnostics();

    ASSERT_TRUE(testsupport::poll_for([&] { return console().find(", 3 lines\n") != std::string::npos; },
                                      kScreenLimitMs))
        << console();
    const auto orders = read_order_que(find_without_case(pos_dir, "ORDER.QUE"));
    ASSERT_EQ(orders.size(), 1u);
    ASSERT_EQ(orders[0].lines.size(), 3u);
    const auto grill = site.path() / "printers" / "COM1-01.txt";
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return testsupport::read_file(grill).find("-------- cut --------") != std::string::npos; },
        kScreenLimitMs))
        << console() << simulator_output();
    keep_screenshot("pelmora_x_ticket_sent");
    // The title: the order number, a blank, the header's six characters from 25, two blanks, then
    // bytes 90-93 of the order's lines (the simulator drops the blanks at the end of a line).
    std::string title =
        orders[0].number + " " + orders[0].header.substr(25, 6) + "  " + orders[0].lines[0].substr(90, 4);
    title.erase(title.find_last_not_of(' ') + 1);
    const std::string paper = testsupport::read_file(grill);
    EXPECT_EQ(first_line(paper), title) << paper;
    EXPECT_EQ(first_line(paper).substr(kTitleServer, 3), orders[0].lines[0].substr(90, 3)) << paper;

    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait_exit(kScreenLimitMs), 0);
}

}  // namespace
}  // namespace pos::xtest
