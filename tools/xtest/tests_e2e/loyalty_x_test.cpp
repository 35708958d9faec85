// Terminal 4 of the demo site with its loyalty host, the loyalty host simulator, on the real
// Pelmora under an X server of its own: a sale paid in cash by touch, as a new user pays it, goes
// to the host as four messages of 128 characters, the check's items, coupons, charge media and
// stored-value lines, each after its two-digit type with the order number; with the loyalty
// program off the host, though named to the terminal, hears nothing. Pictures of the screen are
// kept as pelmora_x_loyalty_*.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kHostLimitMs = 60000;
constexpr char kMessageLine[] = "message 128 CRLF: ";

// The messages the simulator printed (without their CR LF), in the order they came; every
// message it printed, whatever its length.
std::vector<std::string> messages_of(const std::string& output, int* all = nullptr) {
    std::vector<std::string> out;
    std::istringstream in(output);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("message ", 0) == 0) ++n;
        if (line.rfind(kMessageLine, 0) == 0) out.push_back(line.substr(sizeof kMessageLine - 1));
    }
    if (all) *all = n;
    return out;
}

class LoyaltyOnX : public PelmoraOnDemoSite {
  protected:
    // The site is laid out with terminal 4's loyalty program on or off (its options word 234);
    // false when it did not come up (or the X server is not installed).
    bool lay_out(bool program_on) {
        if (program_on) ::setenv("DEMO_LOYALTY", "1", 1);
        PelmoraOnDemoSite::SetUp();
        ::unsetenv("DEMO_LOYALTY");
        return !IsSkipped() && !HasFatalFailure();
    }
    void SetUp() override {}

    // The simulator listens before Pelmora starts, which names it as its fourth word and finds
    // its port in POS_LOYALTY_PORT.
    bool start_loyalty_host() {
        const std::uint16_t host_port = testsupport::free_loopback_port();
        const auto table = site.path() / "customers.txt";
        std::ofstream(table) << "1234567|SMITH|JOHN|20.00|0105e|2.50\n";
        testsupport::SpawnOptions o;
        o.args = {"--port", std::to_string(host_port), "--table", table.string()};
        o.output = site.path() / "loyaltysim.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        if (!host.start(POS_LOYALTYSIM, o)) return false;
        pelmora_more_args = {"127.0.0.1", "127.0.0.1"};
        pelmora_more_env = {"POS_LOYALTY_PORT=" + std::to_string(host_port)};
        return testsupport::poll_for(
            [&] { return host_output().find("listening on port") != std::string::npos; }, kHostLimitMs);
    }
    std::string host_output() const { return testsupport::read_file(site.path() / "loyaltysim.out"); }

    // Order 12 of CLASSIC, CHEESE and BACON (31.34 due) paid with 50.00 in cash, by touch; true
    // once the terminal is back at its sign-on.
    bool pay_in_cash(const std::string& shots) {
        const SaleScript s{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
        if (!start_order(s) || !ring_items(*driver, s)) return false;
        if (!touch_key(*driver, "TOTAL")) return false;
        if (!driver->wait_for([](const TouchMap& m) { return field_shows(m, "Balance Due    31.34"); }))
            return false;
        if (!driver->type("5000")) return false;
        if (!driver->wait_for([](const TouchMap& m) {
                return field_caption(m, top_view::kPromptLine).find("5000") != std::string::npos;
            }))
            return false;
        keep_screenshot(shots + "_amount_typed");
        if (!touch_key(*driver, "CASH")) return false;
        if (!driver->wait_for(waits_for_sign_on)) return false;
        keep_screenshot(shots + "_back_at_sign_on");
        return !orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 4 lines\n").empty();
    }

    testsupport::SpawnedProgram host{5000};
};

TEST_F(LoyaltyOnX, ACashSaleGoesToTheLoyaltyHostAsItsItemsCouponsChargeMediaAndStoredValue) {
    if (!lay_out(true)) return;
    ASSERT_TRUE(start_loyalty_host()) << host_output();
    ASSERT_TRUE(pay_in_cash("pelmora_x_loyalty")) << diagnostics() << host_output();
    EXPECT_NE(host_output().find("terminal connected"), std::string::npos) << host_output();

    // The close of the check: kinds 10, 7, 8 and 9, each answered before the next went out.
    ASSERT_TRUE(testsupport::poll_for([&] { return messages_of(host_output()).size() >= 4; }, kHostLimitMs))
        << host_output();
    int all = 0;
    const std::vector<std::string> m = messages_of(host_output(), &all);
    ASSERT_EQ(m.size(), 4u) << host_output();
    EXPECT_EQ(all, 4) << host_output();
    const char* types[] = {"22", "28", "27", "27"};
    for (std::size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(m[i].size(), 126u);
        EXPECT_EQ(m[i].substr(0, 2), types[i]);
        EXPECT_EQ(m[i].substr(2, 6), "000012");
        // No customer was asked for on this check.
        EXPECT_EQ(m[i].substr(21, 8), "        ");
    }
    // The items: CLASSIC, CHEESE and BACON, one each.
    EXPECT_EQ(m[0].substr(30, 25), "|1100101|1100201|1100301|");
    // No coupon, no charge media, no stored value: the headers as their templates have them.
    EXPECT_EQ(m[1].substr(30, 9), "|#####cc ");
    EXPECT_EQ(m[2].substr(30, 9), "|93101cc ");
    EXPECT_EQ(m[3].substr(30, 9), "|97301cc ");
}

TEST_F(LoyaltyOnX, WithTheProgramOffTheNamedHostHearsNothing) {
    if (!lay_out(false)) return;
    ASSERT_TRUE(start_loyalty_host()) << host_output();
    ASSERT_TRUE(pay_in_cash("pelmora_x_loyalty_off")) << diagnostics() << host_output();
    EXPECT_NE(host_output().find("terminal connected"), std::string::npos) << host_output();
    int all = 0;
    messages_of(host_output(), &all);
    EXPECT_EQ(all, 0) << host_output();
}

}  // namespace
}  // namespace pos::xtest
