// The messages and lists menu of the order number prompt, on the real Pelmora under an X server
// of its own at terminal 4 of the demo site: server 1001 signs on and touches Credit with nothing
// typed; the menu lists its five choices; touching "2 Server MAIL..." shows his mail from the
// site's MAL1001.DOC, CLEAR brings the menu back, the daily specials (MALSPCL.DOC) and the item
// class list follow the same way, and CLEAR on the menu leaves it for the order number. Pictures
// are kept as pelmora_x_messages_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

// The row (from 1) of the list line that starts with `text`; 0 when none does.
int row_of(const TouchMap& m, const std::string& text) {
    const std::vector<std::string> lines = order_list_lines(m);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare(0, text.size(), text) == 0) return static_cast<int>(i) + 1;
    return 0;
}

bool menu_shown(const TouchMap& m) {
    return field_shows(m, "Select HOST Function") && row_of(m, "1  OUT Of Stock...") > 0 &&
           row_of(m, "5 PLU X Reference") > 0;
}

class MessagesMenuOnX : public PelmoraOnDemoSite {
  protected:
    // Touches the menu's line of the choice; the map once `shown` holds.
    std::optional<TouchMap> choose(const std::string& choice, const std::function<bool(const TouchMap&)>& shown) {
        const auto menu = driver->wait_for(menu_shown);
        if (!menu) return std::nullopt;
        const int row = row_of(*menu, choice);
        if (row == 0 || !driver->touch(list_row(*menu->first("list"), row))) return std::nullopt;
        return driver->wait_for(shown);
    }
};

TEST_F(MessagesMenuOnX, ServerReadsHisMailTheSpecialsAndTheItemClassesByTouch) {
    const SaleScript server{"1001", "", {}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, server)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Credit")) << diagnostics();
    const auto menu = driver->wait_for(menu_shown);
    keep_screenshot("pelmora_x_messages_menu");
    ASSERT_TRUE(menu) << diagnostics();
    EXPECT_GT(row_of(*menu, "2 Server MAIL..."), 0);
    EXPECT_GT(row_of(*menu, "3 Daily SPECIALS"), 0);
    EXPECT_GT(row_of(*menu, "4 Global MAIL..."), 0);

    struct Case {
        const char* choice;
        const char* heading;
        std::vector<std::string> lines;  // the document's lines as the demo site holds them
        const char* shot;
    };
    const Case cases[] = {
        {"2 Server MAIL...",
         "Server MAIL...",
         {"To SMITH JOHN from the manager:", "Your tables 12-15 on the terrace tonight."},
         "pelmora_x_messages_server_mail"},
        {"3 Daily SPECIALS",
         "Daily SPECIALS",
         {"TODAY'S SPECIALS", "FISH PLATE        GRILLED COD      14.95"},
         "pelmora_x_messages_specials"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        const auto shown = choose(c.choice, [&](const TouchMap& m) {
            for (const std::string& line : c.lines)
                if (!list_has(m, line)) return false;
            return field_shows(m, c.heading) && !list_has(m, "OUT Of Stock");
        });
        keep_screenshot(c.shot);
        ASSERT_TRUE(shown) << diagnostics();
        ASSERT_TRUE(touch_key(*driver, "CLEAR")) << diagnostics();
    }

    // The item class list: CLASSIC BURGER's line with its department, category, tax and class.
    const auto classes = choose("5 PLU X Reference", [](const TouchMap& m) {
        return list_has(m, "11001CLASSIC") && list_has(m, "Dp ") && !list_has(m, "OUT Of Stock");
    });
    keep_screenshot("pelmora_x_messages_item_classes");
    ASSERT_TRUE(classes) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << diagnostics();

    // CLEAR on the menu leaves it: the order number is asked for again.
    ASSERT_TRUE(driver->wait_for(menu_shown)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << diagnostics();
    const auto back = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Enter  Order #") && order_list_lines(m).empty();
    });
    keep_screenshot("pelmora_x_messages_left");
    EXPECT_TRUE(back) << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
