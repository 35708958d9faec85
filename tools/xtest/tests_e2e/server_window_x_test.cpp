// TKV_TS's window on the display where Pelmora runs full screen (as the demo runs them on one
// desktop), reached by touch: the back-office menu's "TKV_TS~Win" key brings the server's window in
// front of the terminal, whose menu then opens by touch; its Window > Send to Back puts it behind
// the terminal again, whose keys then take the touches. Pictures: pelmora_x_server_window_*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/single_instance.h"
#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"
#include "tools/xtest/tests_e2e/termserver_on_x.h"

namespace pos::xtest {
namespace {

constexpr int kServersLimitMs = 90000;

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

using ServerWindowOnX = PelmoraOnDemoSite;

TEST_F(ServerWindowOnX, TheBackOfficeKeyBringsTheServersWindowUpAndItsMenuSendsItBehind) {
    // TKV_TS started again, now with its window on the terminal's display.
    ts.stop();
    ASSERT_TRUE(testsupport::poll_for([] { return !platform::SingleInstance::is_held("OnlyOneTKV_FS"); },
                                      kServersLimitMs));
    const std::filesystem::path server_map = site.path() / "ts-touch.map";
    ASSERT_TRUE(start_terminal_server(true, {x.variable(), "POS_TOUCH_MAP=" + server_map.string()}));
    const std::string fs_up = "TKV_FS: site up, data base open and registered with TKV_TS\n";
    ASSERT_TRUE(testsupport::poll_for([&] { return occurrences(console(), fs_up) >= 2; }, kServersLimitMs))
        << diagnostics();
    TouchDriver server(x, server_map);
    ASSERT_TRUE(server.wait_for([](const TouchMap& m) { return m.menu_item("&File") != nullptr; }))
        << server.describe_map();

    // Pelmora full screen over it; the manager's back-office menu offers the key.
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const SaleScript manager{"9999", "61", {}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto prompt = driver->wait_for([](const TouchMap& m) { return m.key("Mgr~Edits") != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Mgr~Edits"))) << diagnostics();
    const auto menu =
        driver->wait_for([](const TouchMap& m) { return back_office_menu_shown(m) && m.key("TKV_TS~Win"); });
    keep_screenshot("pelmora_x_server_window_menu");
    ASSERT_TRUE(menu) << diagnostics();

    // The key: TKV_TS's window in front, its Window menu opened and Send to Back touched.
    ASSERT_TRUE(driver->touch(*menu->key("TKV_TS~Win"))) << diagnostics();
    ASSERT_TRUE(touch_menu(server, {"&Window"})) << server.describe_map();
    const auto opened = server.wait_for([](const TouchMap& m) { return m.menu_item("Send to &Back") != nullptr; });
    keep_screenshot("pelmora_x_server_window_up");
    ASSERT_TRUE(opened) << server.describe_map();
    ASSERT_TRUE(server.touch(*opened->menu_item("Send to &Back"))) << server.describe_map();

    // The terminal's keys take the touches again: CLEAR leaves the back-office menu.
    const auto back = driver->wait_for([](const TouchMap& m) { return back_office_menu_shown(m); });
    ASSERT_TRUE(back && driver->touch(*back->key("CLEAR"))) << diagnostics();
    const auto left = driver->wait_for([](const TouchMap& m) { return !back_office_menu_shown(m); });
    keep_screenshot("pelmora_x_server_window_behind");
    EXPECT_TRUE(left) << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
