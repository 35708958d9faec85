// The order details a person gives at terminal 4 of the demo site, on the real Pelmora under an X
// server of its own: a customer name for an open order (server 1004 keeps names), and the
// manager's option menu from the order number prompt's Function menu: the terminal's preset page
// changed (51 refused, 3 taken, the items loaded again, so that the next order starts on the
// salads), and "Close App", which closes Pelmora while the servers go on. Pictures of the screen
// are kept as pelmora_x_option_menu_*.png and pelmora_x_customer_name.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/single_instance.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

namespace fsys = std::filesystem;

constexpr int kPelmoraCloseMs = 60000;

class OrderDetailsOnX : public PelmoraOnDemoSite {
  protected:
    bool touch_key(const std::string& caption) {
        const auto screen = driver->wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
        return screen && driver->touch(*screen->key(caption));
    }
    std::optional<TouchMap> prompt_map(const std::string& text) {
        return driver->wait_for([&](const TouchMap& m) {
            return field_caption(m, top_view::kPromptLine).compare(0, text.size(), text) == 0;
        });
    }
    bool prompt_starts(const std::string& text) { return prompt_map(text).has_value(); }
    std::string line_of(const std::string& text, const std::string& key) {
        const std::size_t at = text.find(key);
        if (at == std::string::npos) return {};
        return text.substr(at, text.find('\n', at) - at);
    }
};

// Order 12 of server 1004, Function, "Guest Name", SMITH on the on-screen keyboard: the name lands in the
// slot of his open-order list that holds table 12 (the first: no other order is open), the other slots blank,
// and the window side records "000012SMITH   " in his open-order list on the server's share.
TEST_F(OrderDetailsOnX, ACustomerNameGoesBesideTheOpenOrder) {
    const SaleScript order{"1004", "12", {"CLASSIC"}, "Send"};
    // 1004 starts off the clock: his first sign-on clocks him in.
    ASSERT_TRUE(start_to_sign_on() && clock_in_at_sign_on(*driver, order.employee_code)) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, order) && open_order(*driver, order)) << diagnostics();
    ASSERT_TRUE(touch_key("Function")) << diagnostics();
    ASSERT_TRUE(touch_key("Guest~Name")) << diagnostics();
    ASSERT_TRUE(prompt_starts("nnnnnnnn   Enter Custmer Name")) << diagnostics();
    // The name on the on-screen keyboard, a letter at a time.
    for (const char* letter : {"S", "M", "I", "T", "H"}) ASSERT_TRUE(touch_key(letter)) << diagnostics();
    ASSERT_TRUE(prompt_starts("SMITHnnn   Enter Custmer Name")) << diagnostics();
    keep_screenshot("pelmora_x_customer_name");
    ASSERT_TRUE(touch_key("Enter")) << diagnostics();

    const fsys::path list = find_without_case(find_without_case(site.path() / "C", "Report"), "Srvr1004.Opn");
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            std::stringstream s;
            s << std::ifstream(list).rdbuf();
            return s.str().find("000012SMITH   ") != std::string::npos;
        },
        kScreenLimitMs))
        << diagnostics();
    std::string record;
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            record = line_of(data_base_text(), "191004            0003");
            return record.find("SMITH   ") != std::string::npos;
        },
        kScreenLimitMs))
        << record;
    // The data bytes after the last tab: SMITH first, 24 blank names after it.
    const std::size_t tab = record.rfind('\t');
    ASSERT_NE(tab, std::string::npos) << record;
    EXPECT_EQ(record.substr(tab + 1, 200), "SMITH   " + std::string(192, ' ')) << record;
}

TEST_F(OrderDetailsOnX, TheManagersOptionMenuSetsThePresetPageAndClosesTheProgram) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const SaleScript salads{"9999", "12", {"CAESAR"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, salads)) << diagnostics();
    ASSERT_TRUE(touch_key("Function")) << diagnostics();
    ASSERT_TRUE(touch_key("7 Manager")) << diagnostics();
    const auto menu = driver->wait_for([](const TouchMap& m) {
        return m.key("2 Presets") != nullptr && m.key("Close~App") != nullptr &&
               m.key("HTML~help") != nullptr && m.key("EmplyeeRpt") != nullptr &&
               field_shows(m, "MANAGER Options");
    });
    keep_screenshot("pelmora_x_option_menu");
    ASSERT_TRUE(menu) << diagnostics();

    // The preset page: 51 is asked again (two digits fill the field), 3 is taken.
    ASSERT_TRUE(driver->touch(*menu->key("2 Presets"))) << diagnostics();
    ASSERT_TRUE(prompt_starts("XX ")) << diagnostics();
    ASSERT_TRUE(driver->type("5")) << diagnostics();
    const auto typed = prompt_map("5X ");
    ASSERT_TRUE(typed) << diagnostics();
    ASSERT_TRUE(driver->type("1")) << diagnostics();
    ASSERT_TRUE(driver->wait_for_change(typed->generation, [](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).compare(0, 3, "XX ") == 0;
    })) << diagnostics();
    keep_screenshot("pelmora_x_option_menu_page_asked_again");
    ASSERT_TRUE(driver->type("3")) << diagnostics();
    ASSERT_TRUE(prompt_starts("3X ")) << diagnostics();
    ASSERT_TRUE(driver->press_key("Return")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter  Order #"); }))
        << diagnostics();

    // The items loaded again with the new page: the order opens on the salads.
    ASSERT_TRUE(open_order(*driver, salads)) << diagnostics();
    keep_screenshot("pelmora_x_option_menu_salads");
    ASSERT_TRUE(ring_items(*driver, salads)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, salads)) << diagnostics();

    // "Close App": Pelmora ends; TKV_TS and TKV_FS go on.
    ASSERT_TRUE(sign_on(*driver, salads)) << diagnostics();
    ASSERT_TRUE(touch_key("Function")) << diagnostics();
    ASSERT_TRUE(touch_key("7 Manager")) << diagnostics();
    ASSERT_TRUE(touch_key("Close~App")) << diagnostics();
    EXPECT_EQ(pelmora.wait_exit(kPelmoraCloseMs), 0) << diagnostics();
    EXPECT_EQ(ts.wait_exit(0), -1);
    EXPECT_TRUE(platform::SingleInstance::is_held("OnlyOneTKV_FS"));
}

}  // namespace
}  // namespace pos::xtest
