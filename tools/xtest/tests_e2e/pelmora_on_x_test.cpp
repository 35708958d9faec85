// Pelmora as terminal 4 on the demo site, on an X server of its own, touched with real input
// events where its touch map says its keys are; pictures of the screen are kept as artifacts.
#include <gtest/gtest.h>

#include <signal.h>

#include "platform/testsupport/poll.h"
#include "terminal/shell/window/model/pad_keys.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr char kFrame[] = "PELMORA";
constexpr int kKeyScreenKeys = 14;
constexpr int kTopViewFields = 4;

// The frame as it stands up: titled, with its key screen, top view and order line list.
bool frame_shown(const TouchMap& m) {
    int keys = 0, fields = 0, lists = 0;
    for (const MapTarget& t : m.targets) {
        if (t.window != kFrame) continue;
        keys += t.kind == "button";
        fields += t.kind == "field";
        lists += t.kind == "list";
    }
    return keys >= kKeyScreenKeys && fields == kTopViewFields && lists == 1;
}

TEST_F(PelmoraOnDemoSite, Terminal4ComesUpFullScreenWithItsKeysWhereItsMapSays) {
    start_pelmora();
    const auto map = driver->wait_for(frame_shown);
    ASSERT_TRUE(map) << diagnostics();
    const QRect screen(0, 0, XDisplay::kWidth, XDisplay::kHeight);
    for (const MapTarget& t : map->targets) {
        EXPECT_TRUE(screen.contains(t.rect)) << t.caption << " lies off the screen";
    }
    // The order line list spans the screen's width.
    EXPECT_EQ(map->first("list")->rect.width(), XDisplay::kWidth);
    const QImage shot = keep_screenshot("pelmora_x_first_screen");
    // Each key is drawn on the X server's screen where the map says it is: inside its rectangle
    // is its face, just beside it the key screen's background.
    int keys = 0;
    for (const MapTarget& t : map->targets) {
        if (t.window != kFrame || t.kind != "button") continue;
        ++keys;
        const QPoint inside(t.rect.left() + 8, t.rect.top() + 8);
        const QPoint beside = t.rect.left() >= 2 ? QPoint(t.rect.left() - 2, inside.y())
                                                 : QPoint(t.rect.right() + 2, inside.y());
        EXPECT_NE(shot.pixel(inside), shot.pixel(beside)) << "key " << t.id << " at " << t.rect.x() << "," << t.rect.y();
    }
    EXPECT_GE(keys, kKeyScreenKeys);
}

TEST_F(PelmoraOnDemoSite, ARightTouchOnTheOrderListOpensTheSettingsSheetAndCancelClosesIt) {
    start_pelmora();
    const auto frame = driver->wait_for(frame_shown);
    ASSERT_TRUE(frame) << diagnostics();
    ASSERT_TRUE(driver->touch(*frame->first("list"), 3));
    const auto sheet = driver->wait_for([](const TouchMap& m) {
        return m.button("OK") && m.button("Cancel") && !m.shows_window(kFrame);
    });
    ASSERT_TRUE(sheet) << diagnostics();
    keep_screenshot("pelmora_x_settings_sheet");
    ASSERT_TRUE(driver->touch(*sheet->button("Cancel")));
    EXPECT_TRUE(driver->wait_for_change(sheet->generation,
                                        [](const TouchMap& m) { return frame_shown(m) && !m.button("Cancel"); }))
        << diagnostics();
}

// The whole sale, touched as a person touches it: sign-on on the keypad, an order opened, three
// preset keys, send; then the order read back from ORDER.QUE. It needs the terminal's engine to
// run in Pelmora (its start, main loop, sign-on, order opening and sending) and the demo site's
// sale data; until those are in, Pelmora's engine thread only waits, no sign-on keypad comes up,
// and the test is disabled. To enable it, `sale` takes the demo site's employee code and the
// captions of its open-order, preset and send keys.
TEST_F(PelmoraOnDemoSite, DISABLED_ASaleOfThreeItemsTouchedInTheWindowIsPostedToOrderQue) {
    const SaleScript sale{"42", shell::pad_id::kEnter, "NEW ORDER", {"CLASSIC", "CHEESE", "MARGHER"}, "SEND"};
    start_pelmora();
    ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) { return m.button_with_id(sale.keypad_enter_id) != nullptr; }))
        << diagnostics();
    keep_screenshot("pelmora_x_sign_on");
    ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    keep_screenshot("pelmora_x_three_lines");
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    keep_screenshot("pelmora_x_top_view");

    EXPECT_NE(console().find("TKV_TS: terminal 4 connected from 127.0.0.1\n"), std::string::npos) << console();
    ASSERT_TRUE(testsupport::poll_for([&] { return console().find(", 3 lines\n") != std::string::npos; },
                                      kScreenLimitMs))
        << console();
    const std::vector<QueuedOrder> orders = read_order_que(find_without_case(pos_dir, "ORDER.QUE"));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_NE(console().find("TKV_FS: order " + orders[0].number + " posted from terminal 4, 3 lines\n"),
              std::string::npos)
        << console();
    ASSERT_EQ(orders[0].lines.size(), 3u);
    const char* names[] = {"CLASSIC", "CHEESE", "MARGHER"};  // in the short name and the description
    for (int i = 0; i < 3; ++i) EXPECT_NE(orders[0].lines[static_cast<std::size_t>(i)].find(names[i]), std::string::npos);
}

}  // namespace
}  // namespace pos::xtest
