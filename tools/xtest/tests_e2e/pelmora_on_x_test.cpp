// Pelmora as terminal 4 on the demo site, on an X server of its own, touched with real input
// events where its touch map says its keys are; pictures of the screen are kept as artifacts.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <optional>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kKeyScreenKeys = 14;
constexpr int kTopViewFields = 4;

// The frame as it stands up: titled, with its key screen, top view and order line list.
bool frame_shown(const TouchMap& m) {
    int keys = 0, fields = 0, lists = 0;
    for (const MapTarget& t : m.targets) {
        if (t.window != kFrameWindow) continue;
        keys += t.kind == "button";
        fields += t.kind == "field" && t.id >= top_view::kPromptLine && t.id <= top_view::kLine1;
        lists += t.kind == "list";
    }
    return keys >= kKeyScreenKeys && fields == kTopViewFields && lists == 1;
}

// The first case pictures the load's boxes: Pelmora starts for it.
class PelmoraOnX : public SharedDemoSite {
  public:
    static void SetUpTestSuite() { share_site({"Terminal4ComesUpFullScreenWithItsKeysWhereItsMapSays"}); }
};

TEST_F(PelmoraOnX, Terminal4ComesUpFullScreenWithItsKeysWhereItsMapSays) {
    // Each OK box of the load is acknowledged after its picture is kept.
    ASSERT_TRUE(start_to_sign_on("pelmora_x_start_box")) << diagnostics();
    keep_screenshot("pelmora_x_sign_on_dialog");
    // The key screen behind the sign-on dialog, once the dialog is cancelled.
    const auto map = dismiss_sign_on_dialog(*driver);
    ASSERT_TRUE(map) << diagnostics();
    EXPECT_TRUE(frame_shown(*map) && sign_on_prompt_shown(*map));
    const QRect screen(0, 0, XDisplay::kWidth, XDisplay::kHeight);
    for (const MapTarget& t : map->targets) {
        EXPECT_TRUE(screen.contains(t.rect)) << t.caption << " lies off the screen";
    }
    // The order line list spans the screen's width.
    EXPECT_EQ(map->first("list")->rect.width(), XDisplay::kWidth);
    // The engine fills its panels while it starts: the picture is compared with a map that was
    // still the newest after the picture was taken.
    QImage shot;
    std::optional<TouchMap> still;
    for (int tries = 0; tries < 20; ++tries) {
        const auto before = driver->wait_for(frame_shown);
        ASSERT_TRUE(before) << diagnostics();
        shot = keep_screenshot("pelmora_x_first_screen");
        const auto after = driver->wait_for(frame_shown);
        ASSERT_TRUE(after) << diagnostics();
        if (after->generation == before->generation) {
            still = after;
            break;
        }
    }
    ASSERT_TRUE(still) << "the touch map kept changing";
    // Each key of the key screen (below the order line list) is drawn on the X server's screen
    // where the map says it is: inside its rectangle is its face, just beside it the key screen's
    // background.
    const int key_screen_top = still->first("list")->rect.bottom();
    int keys = 0;
    for (const MapTarget& t : still->targets) {
        if (t.window != kFrameWindow || t.kind != "button" || t.rect.top() < key_screen_top) continue;
        ++keys;
        const QPoint inside(t.rect.left() + 8, t.rect.top() + 8);
        const QPoint beside = t.rect.left() >= 2 ? QPoint(t.rect.left() - 2, inside.y())
                                                 : QPoint(t.rect.right() + 2, inside.y());
        EXPECT_NE(shot.pixel(inside), shot.pixel(beside)) << "key " << t.id << " at " << t.rect.x() << "," << t.rect.y();
    }
    EXPECT_GE(keys, kKeyScreenKeys);
}

TEST_F(PelmoraOnX, ARightTouchOnTheOrderListOpensTheSettingsSheetAndCancelClosesIt) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const auto frame = dismiss_sign_on_dialog(*driver);
    ASSERT_TRUE(frame) << diagnostics();
    ASSERT_TRUE(driver->touch(*frame->first("list"), 3));
    const auto sheet = driver->wait_for([](const TouchMap& m) {
        return m.button("OK") && m.button("Cancel") && !m.shows_window(kFrameWindow);
    });
    ASSERT_TRUE(sheet) << diagnostics();
    keep_screenshot("pelmora_x_settings_sheet");
    ASSERT_TRUE(driver->touch(*sheet->button("Cancel")));
    EXPECT_TRUE(driver->wait_for_change(sheet->generation,
                                        [](const TouchMap& m) { return frame_shown(m) && !m.button("Cancel"); }))
        << diagnostics();
}

// The first steps of a sale as a person makes them: the sign-on dialog takes the demo server's
// employee number typed on the keyboard and the Enter key, and the terminal asks for the order
// number; a server's order number is typed and taken with the Enter key, and the order entry
// screen asks for items with the order screen's keys.
TEST_F(PelmoraOnX, AServerSignsOnByTypingAndOpensAnOrderByItsTypedNumber) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    keep_screenshot("pelmora_x_sign_on");
    ASSERT_TRUE(sign_on(*driver, SaleScript{"1001", "12", {}, ""})) << diagnostics();
    ASSERT_TRUE(driver->type("12"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "12????"); })) << diagnostics();
    ASSERT_TRUE(driver->touch_button("Enter"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Item Entry") && m.button("TOTAL") != nullptr && !field_shows(m, "Order #");
    })) << diagnostics();
    keep_screenshot("pelmora_x_order_open");
}

// The whole sale as a person makes it: the server's code typed into the sign-on dialog, the order
// number typed and Enter touched, three preset keys touched, Send touched; then the order is read
// back from ORDER.QUE with its three lines, and the servers' console said so.
TEST_F(PelmoraOnX, ASaleOfThreeItemsTouchedInTheWindowIsPostedToOrderQue) {
    const SaleScript sale{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    keep_screenshot("pelmora_x_sale_sign_on");
    ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    const auto rung = driver->wait_for([](const TouchMap& m) { return order_list_lines(m).size() >= 3; });
    ASSERT_TRUE(rung) << diagnostics();
    keep_screenshot("pelmora_x_sale_three_lines");
    const std::vector<std::string> shown = order_list_lines(*rung);
    for (std::size_t i = 0; i < sale.items.size(); ++i) {
        const bool listed = std::any_of(shown.begin(), shown.end(), [&](const std::string& l) {
            return l.find(sale.items[i]) != std::string::npos;
        });
        EXPECT_TRUE(listed) << sale.items[i] << " is not in the order line list";
    }
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    keep_screenshot("pelmora_x_sale_top_view");

    EXPECT_NE(console().find("TKV_TS: terminal 4 connected from 127.0.0.1\n"), std::string::npos) << console();
    const std::vector<QueuedOrder> orders = orders_once_posted(", 3 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    EXPECT_NE(console().find("TKV_FS: order " + orders[0].number + " posted from terminal 4, 3 lines\n"),
              std::string::npos)
        << console();
    ASSERT_EQ(orders[0].lines.size(), 3u);
    for (std::size_t i = 0; i < sale.items.size(); ++i)
        EXPECT_NE(orders[0].lines[i].find(sale.items[i]), std::string::npos) << orders[0].lines[i];
}

}  // namespace
}  // namespace pos::xtest
