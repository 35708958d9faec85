// Product codes on the demo site with the real TKV_TS and TKV_FS: an operator opens an order, the
// demo's SKU codes are keyed (the ground coffee, its alias, the deli ham's price-embedded code and
// six cola cans at their tier price), each rings from its SKU record on the file server, and the
// send posts the lines into ORDER.QUE; the demo's coupon after its coffee.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/testsupport/demo_site.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/loop/seam_install.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"

namespace pos::engine {
namespace {

namespace fsys = std::filesystem;
using testing::site_file;

class ScannedCodesE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::make_demo_site(site.path()))
            << testsupport::read_file(site.path() / "make.out");
        port = testsupport::free_loopback_port();
        ASSERT_TRUE(testing::start_terminal_server(ts, pos_dir, port, site.path() / "ts.out"));
        link.set_address(4);
        ASSERT_TRUE(testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 30000));
        ASSERT_TRUE(testing::file_server_answers(link)) << testsupport::read_file(site.path() / "ts.out");
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 4);
        loop_seams(engine).open_order_screen = [](Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
        run_engine(engine);
    }

    void TearDown() override {
        ts.signal(SIGTERM);
        EXPECT_EQ(ts.wait_exit(40000), 0);
    }

    // The code keyed at the scanned-code prompt (11 digits, the leading zero added), with Enter.
    std::int16_t key_code(const std::string& keys) {
        bridge.type(keys + "\r");
        std::int16_t out = -1;
        interpret_scanned_code(engine, 0, out);
        return out;
    }

    std::string line(int n) {
        char l[128];
        engine.state.tables.read(Role::kCheckLines, n, l);
        return std::string(l, 128);
    }

    testsupport::TempSiteRoot site;
    fsys::path pos_dir = site.path() / "C" / "Pos";
    std::uint16_t port = 0;
    testsupport::SpawnedProgram ts;
    shell::CTSock link;
    testing::HostLinkBridge bridge{link};
    testing::FakeEngineClock clock{2024, 3, 1, 10, 0, 0};
    InstalledEngine engine{bridge, clock};
};

TEST_F(ScannedCodesE2E, TheDemoCodesRingFromTheirRecordsAndGoWithTheOrder) {
    bridge.type("1001");
    bridge.type("14\r");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);

    EXPECT_EQ(key_code("73621000017"), 0);  // ground coffee, 6.49
    EXPECT_EQ(key_code("73621000024"), 0);  // its alias: the coffee again
    EXPECT_EQ(key_code("20012301299"), 0);  // deli ham at the 12.99 in its code
    // A key other than a digit first asks for the quantity: six cola cans, six for 6.00.
    EXPECT_EQ(key_code("*6\r12000000133"), 0);
    // Terminal 4 combines repeated items: the alias's coffee joins the first line.
    ASSERT_EQ(engine.state.check.line_count, 3);
    const char* items[] = {"72001", "72003", "72004"};
    const char* quantities[] = {"    2.00", "    1.00", "    6.00"};
    const char* amounts[] = {"   12.98", "   12.99", "    6.00"};
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(line(n).substr(30, 5), items[n - 1]) << n;
        EXPECT_EQ(line(n).substr(60, 8), quantities[n - 1]) << n;
        EXPECT_EQ(line(n).substr(69, 8), amounts[n - 1]) << n;
        EXPECT_EQ(line(n)[79], 'R') << n;
    }
    EXPECT_EQ(line(2).substr(48, 12), "020012300000");

    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    ASSERT_EQ(result, 0) << testsupport::read_file(site.path() / "ts.out");
    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    int sent = 0;
    for (std::size_t at = 0; at + 128 <= queue.size(); at += 128)
        if (queue[at + 8] == '1' && queue.compare(at + 20, 6, "000014") == 0 &&
            queue.compare(at + 30, 2, "72") == 0)
            ++sent;
    EXPECT_EQ(sent, 3);
}

// The demo's manufacturer coupon: two ground coffees keyed by their code on one line, the coupon
// keyed after them takes one off, the coupon again finds the coffee couponed, and the send posts
// the coupon line into ORDER.QUE.
TEST_F(ScannedCodesE2E, TheCouponTakesOneCoffeeOffAndGoesWithTheOrder) {
    bridge.type("1001");
    bridge.type("15\r");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);

    // Two coffees: the quantity asked for by a key other than a digit first.
    EXPECT_EQ(key_code("*2\r73621000017"), 0);
    ASSERT_EQ(engine.state.check.line_count, 1);
    ASSERT_EQ(line(1).substr(69, 8), "   12.98");
    // Value code 1, one item free: 12.98 for two, 6.49 off.
    EXPECT_EQ(key_code("53621000001"), 0);  // the line added, the call done
    ASSERT_EQ(engine.state.check.line_count, 2);
    const std::string coupon = line(2);
    EXPECT_EQ(coupon.substr(36, 12), "Mfg Coupon  ");
    EXPECT_EQ(coupon.substr(48, 12), "053621000001");
    EXPECT_EQ(coupon.substr(69, 8), "   -6.49");
    EXPECT_EQ(coupon[79], 'c');
    EXPECT_EQ(coupon.substr(98, 4), "3007");
    EXPECT_NEAR(engine.state.check_totals.totals.SubTotal, 6.49, 1e-9);
    // The coffee is couponed: the coupon again adds nothing.
    EXPECT_EQ(key_code("53621000001"), 1);  // refused: the entry cancelled
    EXPECT_EQ(engine.state.check.line_count, 2);

    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    ASSERT_EQ(result, 0) << testsupport::read_file(site.path() / "ts.out");
    const std::string queue = testing::site_file(pos_dir, "ORDER.QUE");
    int coupons = 0;
    for (std::size_t at = 0; at + 128 <= queue.size(); at += 128)
        if (queue[at + 8] == '1' && queue.compare(at + 20, 6, "000015") == 0 &&
            queue.compare(at + 48, 12, "053621000001") == 0 && queue.compare(at + 69, 8, "   -6.49") == 0)
            ++coupons;
    EXPECT_EQ(coupons, 1);
}

}  // namespace
}  // namespace pos::engine
