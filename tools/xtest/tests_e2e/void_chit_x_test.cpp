// The line editor's void chit and the kitchen on terminal 4 of the demo site, by touch, with the
// kitchen's printer simulator running: 1001 sends CLASSIC and CHEESE (the grill prints them), opens
// the order again, loads its lines, voids CLASSIC and sends: terminal 4's receipt printer prints
// the chit of the void (terminal 4 prints void chits) and the grill prints nothing. Again: CHEESE
// voided and restored, sent: no chit and nothing on the grill. A later order's BACON is the grill's
// next ticket, so nothing was printed between.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/printersim/receipt_decoder.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kReceiptType = 13;
constexpr char kCut[] = "-------- cut --------";

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class VoidChitOnX : public PelmoraOnDemoSite {
  protected:
    std::string grill() { return testsupport::read_file(site.path() / "printers" / "COM1-01.txt"); }
    int receipt_cuts() { return tools::count_receipt_cuts(receipt_printer->received(0), kReceiptType); }
    bool posted(int times) {
        return testsupport::poll_for(
            [&] { return occurrences(console(), "posted from terminal 4") >= times; }, kScreenLimitMs);
    }

    bool touch_key(const std::string& caption) {
        const auto m = driver->wait_for([&](const TouchMap& x) { return x.key(caption) != nullptr; });
        return m && driver->touch(*m->key(caption));
    }

    // Order 12 opened again by 1001, its sent lines listed at once; the map once the list shows
    // both lines.
    std::optional<TouchMap> reopen_with_lines(const SaleScript& sale) {
        if (!sign_on(*driver, sale) || !open_order(*driver, sale)) return std::nullopt;
        return driver->wait_for(
            [](const TouchMap& m) { return m.key("Send") != nullptr && order_list_lines(m).size() == 2; });
    }

    // Row n touched (the line editor opens on it), VOIDtoggle `voids` times, CLEAR: the map once the
    // order screen is back.
    bool void_row(const TouchMap& shown, int n, int voids) {
        if (!driver->touch(list_row(*shown.first("list"), n))) return false;
        for (int i = 0; i < voids; ++i) {
            const auto editing =
                driver->wait_for([](const TouchMap& m) { return m.key("VOIDtoggle") != nullptr; });
            if (!editing || !driver->touch(*editing->key("VOIDtoggle"))) return false;
            const bool want_void = i % 2 == 0;
            if (!driver->wait_for_change(editing->generation, [&](const TouchMap& m) {
                    const auto lines = order_list_lines(m);
                    return lines.size() >= static_cast<std::size_t>(n) &&
                           (lines[static_cast<std::size_t>(n - 1)].find("V1100") != std::string::npos) ==
                               want_void &&
                           m.key("VOIDtoggle") != nullptr;
                }))
                return false;
        }
        if (!touch_key("CLEAR")) return false;
        return driver
            ->wait_for(
                [](const TouchMap& m) { return m.key("Send") != nullptr && m.key("VOIDtoggle") == nullptr; })
            .has_value();
    }
};

TEST_F(VoidChitOnX, AVoidPrintsItsChitAndNoKitchenLineAndARestoredLineIsNotPrintedAgain) {
    testsupport::SpawnedProgram sim(20000);
    ASSERT_TRUE(start_printer_simulator(sim));
    const SaleScript sale{"1001", "12", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    ASSERT_TRUE(posted(1)) << console();
    ASSERT_TRUE(testsupport::poll_for([&] { return occurrences(grill(), kCut) == 1; }, kScreenLimitMs))
        << console() << simulator_output();
    const int cuts_before = receipt_cuts();

    // CLASSIC voided: its chit on the receipt printer.
    auto shown = reopen_with_lines(sale);
    ASSERT_TRUE(shown) << diagnostics();
    keep_screenshot("pelmora_x_void_chit_lines");
    ASSERT_TRUE(void_row(*shown, 1, 1)) << diagnostics();
    ASSERT_TRUE(testsupport::poll_for([&] { return receipt_cuts() == cuts_before + 1; }, kScreenLimitMs))
        << receipt_tape();
    const std::string chit = receipt_tape();
    EXPECT_NE(chit.find("CLASSIC"), std::string::npos) << chit;
    EXPECT_NE(chit.find("*VOID*"), std::string::npos) << chit;
    EXPECT_NE(chit.find("8.95-"), std::string::npos) << chit;
    EXPECT_EQ(chit.find("CHEESE"), std::string::npos) << chit;
    keep_screenshot("pelmora_x_void_chit_voided");
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    ASSERT_TRUE(posted(2)) << console();

    // CHEESE voided and restored: no chit.
    shown = reopen_with_lines(sale);
    ASSERT_TRUE(shown) << diagnostics();
    ASSERT_TRUE(void_row(*shown, 2, 2)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    ASSERT_TRUE(posted(3)) << console();
    EXPECT_EQ(receipt_cuts(), cuts_before + 1);

    // The queue: CLASSIC void, CHEESE not, both marked printed.
    const auto orders = read_order_que(find_without_case(pos_dir, "ORDER.QUE"));
    ASSERT_FALSE(orders.empty());
    std::string marks;
    for (const std::string& l : orders[0].lines) marks += l.substr(30, 5) + l[29] + l[78] + "|";
    EXPECT_EQ(marks, "11001V1|11002 1|");

    // The next order's BACON is the grill's second ticket: nothing came out between.
    const SaleScript bacon{"1001", "13", {"BACON"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, bacon) && open_order(*driver, bacon)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, bacon)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, bacon)) << diagnostics();
    ASSERT_TRUE(testsupport::poll_for([&] { return occurrences(grill(), kCut) >= 2; }, kScreenLimitMs))
        << console() << simulator_output();
    const std::string tickets = grill();
    EXPECT_EQ(occurrences(tickets, kCut), 2) << tickets;
    EXPECT_EQ(occurrences(tickets, "CLASSIC"), 1) << tickets;
    EXPECT_EQ(occurrences(tickets, "CHEESE"), 1) << tickets;
    EXPECT_EQ(occurrences(tickets, "BACON"), 1) << tickets;
    EXPECT_GT(tickets.find("BACON"), tickets.find(kCut)) << tickets;
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait_exit(kScreenLimitMs), 0);
}

}  // namespace
}  // namespace pos::xtest
