// The demo restaurant run by touch alone, as a person at a touch terminal without a keyboard runs
// it: the sign-on dialog's digit pad or a listed server's row, the numeric keypad for the order
// number, the preset pages of the menu's groups reached by their group keys, and Send. Nothing is
// typed on a keyboard; what was sold is read back from ORDER.QUE.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kKeypadEnter = 1050;  // the numeric keypad's Enter (the key screen's is 1009)
constexpr std::size_t kOwner = 90;  // order header: the operator who owns the order, 4 digits
constexpr std::size_t kItemCode = 30;  // order line: the item's code, 5 characters

std::size_t lines_listed(const TouchMap& m) { return order_list_lines(m).size(); }

// The order number touched on the numeric keypad, digit by digit as the prompt shows them, then
// the keypad's Enter; true once the order's preset page shows `first_key`. (The numbers used have
// no digit twice in a row: a second touch of a key at once after the first was seen lost.)
bool open_order_by_keypad(TouchDriver& d, const std::string& number, const std::string& first_key) {
    std::string shown;
    for (char digit : number) {
        if (!d.touch_button(std::string(1, digit), kFrameWindow)) {
            ADD_FAILURE() << "no keypad key " << digit;
            return false;
        }
        shown += digit;
        const std::string prompt = shown + std::string(6 - shown.size(), '?');
        if (!d.wait_for([&](const TouchMap& m) { return field_shows(m, prompt); })) {
            ADD_FAILURE() << "the prompt never showed " << prompt;
            return false;
        }
    }
    const auto keypad = d.wait_for([](const TouchMap& m) { return m.button_with_id(kKeypadEnter) != nullptr; });
    if (!keypad || !d.touch(*keypad->button_with_id(kKeypadEnter))) {
        ADD_FAILURE() << "no keypad Enter";
        return false;
    }
    return d.wait_for([&](const TouchMap& m) { return field_shows(m, "Item Entry") && m.key(first_key); })
        .has_value();
}

// A group key touched; true once the group's page shows `first_item`.
bool open_group(TouchDriver& d, const std::string& group_key, const std::string& first_item) {
    const auto page = d.wait_for([&](const TouchMap& m) { return m.key(group_key) != nullptr; });
    if (!page || !d.touch(*page->key(group_key))) return false;
    return d.wait_for([&](const TouchMap& m) { return m.key(first_item) != nullptr; }).has_value();
}

// An item's key touched; true once the order line list has one line more.
bool ring(TouchDriver& d, const std::string& item) {
    const auto before = d.wait_for([&](const TouchMap& m) { return m.key(item) != nullptr; });
    if (!before || !d.touch(*before->key(item))) return false;
    const std::size_t lines = lines_listed(*before);
    return d.wait_for([&](const TouchMap& m) { return lines_listed(m) > lines; }).has_value();
}

// Send touched; true once the terminal waits for the next sign-on.
bool send(TouchDriver& d) {
    const auto screen = d.wait_for([](const TouchMap& m) { return m.key("Send") != nullptr; });
    if (!screen || !d.touch(*screen->key("Send"))) return false;
    return d.wait_for(sign_on_dialog_shown).has_value();
}

std::vector<std::string> item_codes(const QueuedOrder& o) {
    std::vector<std::string> codes;
    for (const std::string& line : o.lines) codes.push_back(line.substr(kItemCode, 5));
    return codes;
}

using DemoByTouchOnX = PelmoraOnSharedSite;

TEST_F(DemoByTouchOnX, AServerSignsOnByTouchAndRingsItemsOfThreeGroupsByTheirGroupKeys) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    keep_screenshot("pelmora_x_touch_sign_on_dialog");
    ASSERT_TRUE(sign_on_by_touch(*driver, "1002")) << diagnostics();
    ASSERT_TRUE(open_order_by_keypad(*driver, "12", "CLASSIC")) << diagnostics();

    // Terminal 4's own page: all ten burgers of its preset record, and the six group keys.
    const auto page = driver->wait_for([](const TouchMap& m) { return m.key("KIDS") != nullptr; });
    ASSERT_TRUE(page) << diagnostics();
    keep_screenshot("pelmora_x_touch_burgers_page");
    for (const char* key : {"CLASSIC", "CHEESE", "BACON", "DOUBLE", "CHICKEN", "VEGGIE", "MUSHROOM", "BBQ", "FISH",
                            "KIDS", "&Burgers", "&Pizza", "&Salads", "&Sides", "&Drinks", "&Dessert"}) {
        EXPECT_NE(page->key(key), nullptr) << key << " has no key on the page";
    }

    ASSERT_TRUE(ring(*driver, "VEGGIE")) << diagnostics();
    ASSERT_TRUE(open_group(*driver, "&Pizza", "MARGHER")) << diagnostics();
    keep_screenshot("pelmora_x_touch_pizza_page");
    ASSERT_TRUE(ring(*driver, "MARGHER")) << diagnostics();
    ASSERT_TRUE(open_group(*driver, "&Drinks", "COLA")) << diagnostics();
    // The drinks' twelfth key lies on the page's third row.
    EXPECT_TRUE(driver->wait_for([](const TouchMap& m) { return m.key("SHAKE") != nullptr; })) << diagnostics();
    ASSERT_TRUE(ring(*driver, "COLA")) << diagnostics();
    keep_screenshot("pelmora_x_touch_three_groups");
    ASSERT_TRUE(send(*driver)) << diagnostics();

    const std::vector<QueuedOrder> orders = orders_once_posted(", 3 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    EXPECT_EQ(item_codes(orders[0]), (std::vector<std::string>{"11006", "21001", "51001"}));
    ASSERT_GE(orders[0].header.size(), kOwner + 4);
    EXPECT_EQ(orders[0].header.substr(kOwner, 4), "1002") << "signed on by the pad";
}

TEST_F(DemoByTouchOnX, AListedServerSignsOnByHisRowAndEachOrderStartsOnTheTerminalsOwnPage) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    // The demo's sign-on list offers the four servers in its first rows: the third is 1003.
    auto touch_row = [&](std::size_t row) {
        const auto dialog = driver->wait_for(sign_on_dialog_shown);
        if (!dialog) return false;
        std::vector<const MapTarget*> rows;
        for (const MapTarget& t : dialog->targets)
            if (t.window == kSignOnDialog && t.caption == "SIGN ON") rows.push_back(&t);
        // The picture banner of the idle screen stands over the key screen: hidden.
        return rows.size() > row && driver->touch(*rows[row]) &&
               past_picture_banner(*driver, [](const TouchMap& m) { return field_shows(m, "Enter  Order #"); })
                   .has_value();
    };
    ASSERT_TRUE(touch_row(2)) << diagnostics();
    ASSERT_TRUE(open_order_by_keypad(*driver, "21", "CLASSIC")) << diagnostics();
    ASSERT_TRUE(open_group(*driver, "&Dessert", "CHOCCAKE")) << diagnostics();
    ASSERT_TRUE(ring(*driver, "CHOCCAKE")) << diagnostics();
    ASSERT_TRUE(send(*driver)) << diagnostics();

    // Behind the dialog the sign-on wait shows its own keys, not the order screen's just left.
    const auto waiting = dismiss_sign_on_dialog(*driver);
    ASSERT_TRUE(waiting) << diagnostics();
    keep_screenshot("pelmora_x_touch_sign_on_keys");
    EXPECT_NE(waiting->key("CLEAR"), nullptr);
    // Help is off on the demo's terminals: no help key that would do nothing.
    for (const char* key : {"HelpRecipe", "HelpTermnl", "HelpManual"}) EXPECT_EQ(waiting->key(key), nullptr) << key;
    for (const char* key : {"Send", "CASH", "Corrct", "TOTAL", "HidePreset"})
        EXPECT_EQ(waiting->key(key), nullptr) << key << " is left from the order screen";
    // CLEAR starts the wait again, with the dialog.
    ASSERT_TRUE(sign_on_dialog_again(*driver)) << diagnostics();
    ASSERT_TRUE(touch_row(2)) << diagnostics();
    // The next order opens on the burgers, not on the desserts the last one ended with.
    ASSERT_TRUE(open_order_by_keypad(*driver, "23", "CLASSIC")) << diagnostics();
    const auto page = driver->wait_for([](const TouchMap& m) { return m.key("CLASSIC") != nullptr; });
    ASSERT_TRUE(page) << diagnostics();
    EXPECT_EQ(page->key("CHOCCAKE"), nullptr);
    ASSERT_TRUE(ring(*driver, "CLASSIC")) << diagnostics();
    ASSERT_TRUE(send(*driver)) << diagnostics();

    ASSERT_TRUE(testsupport::poll_for(
        [&] { return queued_orders().size() == 2 && console().find("000023 posted") != std::string::npos; },
        kScreenLimitMs))
        << console();
    const std::vector<QueuedOrder> orders = queued_orders();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(item_codes(orders[0]), std::vector<std::string>{"61001"});
    EXPECT_EQ(item_codes(orders[1]), std::vector<std::string>{"11001"});
    for (const QueuedOrder& o : orders) EXPECT_EQ(o.header.substr(kOwner, 4), "1003") << o.number;
}

}  // namespace
}  // namespace pos::xtest
