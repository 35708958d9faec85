// An order moved into another by touch on terminal 4 of the demo site, on the real Pelmora under
// an X server of its own: order 20 rung with two items and sent; at the order number, Function,
// "9 Transfrs", the transfer screen's "AddNew Trs", 20 and 50 typed: 20 is marked to go into 50.
// Order 50 opened shows the accept screen's keys, "Accept Trs" moves 20's lines into 50 (the
// list shows them at once) and closes 20; sent, 50 holds them in the file server's ORDER.QUE.
// After a restart of the servers and the terminal, 50 opens with its two lines and no transfer
// to accept. Pictures of the screen are kept as pelmora_x_transfer_*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/single_instance.h"
#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr std::size_t kState = 98;   // header: 'T' marked, 'A' moved into its destination
constexpr std::size_t kClosed = 39;  // header: '1' closed
constexpr std::size_t kLinked = 84;  // header: the destination of a marked order
constexpr std::size_t kOrderNumber = 20;
constexpr int kRestartLimitMs = 90000;

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class OrderTransferOnX : public PelmoraOnDemoSite {
  protected:
    bool touch_key(const std::string& caption) {
        const auto screen = driver->wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
        return screen && driver->touch(*screen->key(caption));
    }
    // Digits typed at a prompt that shows `shown` once they are there, then the Enter key.
    bool type_number(const std::string& digits, const std::string& shown) {
        if (!driver->type(digits)) return false;
        if (!driver->wait_for([&](const TouchMap& m) {
                return field_caption(m, top_view::kPromptLine).find(shown) != std::string::npos;
            }))
            return false;
        return driver->touch_button("Enter");
    }
    const QueuedOrder* order(const std::vector<QueuedOrder>& orders, const std::string& number) {
        for (const QueuedOrder& o : orders)
            if (o.number == number) return &o;
        return nullptr;
    }
    std::vector<QueuedOrder> queue() { return read_order_que(find_without_case(pos_dir, "ORDER.QUE")); }
};

TEST_F(OrderTransferOnX, AnOrderMarkedOnTheTransferScreenMovesIntoItsDestinationWhenThatIsOpened) {
    const SaleScript twenty{"1001", "20", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(twenty)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, twenty)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, twenty)) << diagnostics();
    ASSERT_EQ(orders_once_posted("order 000020 posted from terminal 4, 2 lines\n").size(), 1u) << console();

    // The transfer screen from the order number: its keys say what they do.
    ASSERT_TRUE(sign_on(*driver, twenty)) << diagnostics();
    ASSERT_TRUE(touch_key("Function")) << diagnostics();
    ASSERT_TRUE(touch_key("9 Transfrs")) << diagnostics();
    const auto screen = driver->wait_for(
        [](const TouchMap& m) { return m.key("AddNew Trs") != nullptr && m.key("Change Trs") != nullptr; });
    keep_screenshot("pelmora_x_transfer_screen");
    ASSERT_TRUE(screen) << diagnostics();
    EXPECT_EQ(screen->key("4 Drawer"), nullptr);
    EXPECT_EQ(screen->key("5 Print"), nullptr);

    // 20 marked to go into 50.
    ASSERT_TRUE(touch_key("AddNew Trs")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("Order# to transfer") != std::string::npos;
    })) << diagnostics();
    ASSERT_TRUE(type_number("20", "20")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("Enter Transfer-> Order#") != std::string::npos;
    })) << diagnostics();
    ASSERT_TRUE(type_number("50", "50")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kLine4).find("Transfer From  000020") != std::string::npos &&
               m.key("AddNew Trs") != nullptr;
    })) << diagnostics();
    keep_screenshot("pelmora_x_transfer_marked");
    const QueuedOrder* marked = order(queue(), "000020");
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->header[kState], 'T') << marked->header;
    EXPECT_EQ(marked->header.substr(kLinked, 6), "000050");

    // CLEAR leaves the screen; 50 opened: the accept screen.
    ASSERT_TRUE(touch_key("CLEAR")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter  Order #"); }))
        << diagnostics();
    ASSERT_TRUE(type_number("50", "50????")) << diagnostics();
    const auto accept = driver->wait_for([](const TouchMap& m) {
        return m.key("Accept Trs") != nullptr && m.key("Reject Trs") != nullptr &&
               order_list_lines(m).size() >= 2;
    });
    keep_screenshot("pelmora_x_transfer_accept");
    ASSERT_TRUE(accept) << diagnostics();
    ASSERT_TRUE(driver->touch(*accept->key("Accept Trs"))) << diagnostics();

    // 50 is open with 20's two lines at once and its number on line 2.
    const auto opened = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr &&
               order_list_lines(m).size() == 2 &&
               field_caption(m, top_view::kLine2).find("000050") != std::string::npos;
    });
    keep_screenshot("pelmora_x_transfer_completed");
    ASSERT_TRUE(opened) << diagnostics();
    const auto lines = order_list_lines(*opened);
    EXPECT_NE(lines[0].find("CLASSIC"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("CHEESE"), std::string::npos) << lines[1];
    const SaleScript fifty{"1001", "50", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(send_order(*driver, fifty)) << diagnostics();

    // On the file server: 20 closed into 50, 50 holding the two lines under its number.
    const auto after = queue();
    const QueuedOrder* from = order(after, "000020");
    const QueuedOrder* to = order(after, "000050");
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(from->header[kState], 'A') << from->header;
    EXPECT_EQ(from->header[kClosed], '1') << from->header;
    EXPECT_TRUE(from->lines.empty());
    ASSERT_EQ(to->lines.size(), 2u);
    for (const std::string& l : to->lines) EXPECT_EQ(l.substr(kOrderNumber, 6), "000050");
    EXPECT_EQ(to->header[kState], ' ') << to->header;
    EXPECT_EQ(to->header.substr(102, 3), "002") << to->header;

    // A restart of the servers and the terminal: 50 opens with its lines and nothing to accept.
    pelmora.stop();
    ts.stop();
    // The map the stopped terminal left would answer for the one started next.
    std::filesystem::remove(touch_map);
    ASSERT_TRUE(testsupport::poll_for([] { return !platform::SingleInstance::is_held("OnlyOneTKV_FS"); },
                                      kRestartLimitMs));
    ASSERT_TRUE(start_terminal_server(true));
    const std::string fs_up = "TKV_FS: site up, data base open and registered with TKV_TS\n";
    ASSERT_TRUE(testsupport::poll_for([&] { return count(console(), fs_up) >= 2; }, kRestartLimitMs))
        << diagnostics();
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, fifty)) << diagnostics();
    ASSERT_TRUE(type_number("50", "50????")) << diagnostics();
    const auto again = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr && order_list_lines(m).size() == 2;
    });
    keep_screenshot("pelmora_x_transfer_after_restart");
    ASSERT_TRUE(again) << diagnostics();
    EXPECT_EQ(again->key("Accept Trs"), nullptr);
    const QueuedOrder* restarted = order(queue(), "000020");
    ASSERT_NE(restarted, nullptr);
    EXPECT_EQ(restarted->header[kState], 'A');
}

}  // namespace
}  // namespace pos::xtest
