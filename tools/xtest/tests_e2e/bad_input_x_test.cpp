// Wrong or empty input at terminal 4 of the demo site, and what a server may see of another's
// work, as a person meets them by touch: a tender of nothing is refused as an entry; CLEAR in the
// manager's reports steps back one screen; a report without lines says so; the manager is not
// offered on the sign-on dialog for anyone to touch; the manager's code shows as stars while it
// is typed; a server who opens another's order is told whose it is. Pictures are kept as
// pelmora_x_input_*.png.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr char kOrderPrompt[] = "Enter  Order #";
constexpr int kReportMenuRows = 18;

std::string prompt_line(const TouchMap& m) {
    return field_caption(m, top_view::kPromptLine);
}

// The cases share a site, but for those that need order 12 new to the data base and 1001 with
// no order open.
class BadInputOnTerminal4 : public SharedDemoSite {
  public:
    static void SetUpTestSuite() {
        share_site({"AServerOpeningAnothersOrderIsToldWhoseItIs", "TheOrderNumberWaitsWhileItIsTyped",
                    "KeysThatDidNothingSaySo"});
    }

  protected:
    bool touch_key(const std::string& caption) {
        const auto screen = driver->wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
        return screen && driver->touch(*screen->key(caption));
    }

    // The key of the caption touched; then the first map written after the touch that `after`
    // holds for.
    std::optional<TouchMap> touch_then(const std::string& caption,
                                       const std::function<bool(const TouchMap&)>& after) {
        const auto before = driver->wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
        if (!before || !driver->touch(*before->key(caption))) return std::nullopt;
        return driver->wait_for_change(before->generation, after);
    }
};

// TOTAL on a check of 8.95 (9.69 with the tax of 8.25 %, 0.738375 -> 0.74), then 0 typed and CASH: the tender
// screen refuses the entry in a box
// ("Entry not acceptable", which the picture shows; it said "Excess tendering"), nothing is paid,
// and the balance is still due; the guest's 10.00 then pays it.
TEST_F(BadInputOnTerminal4, ATenderOfNothingIsRefusedAsAnEntry) {
    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key("TOTAL")) << driver->describe_map();
    const auto balance = [](const TouchMap& m) {
        return field_shows(m, "Balance Due     9.69") && m.key("CASH") != nullptr;
    };
    ASSERT_TRUE(driver->wait_for(balance)) << driver->describe_map();
    for (const char* nothing : {"0", "000"}) {
        SCOPED_TRACE(nothing);
        ASSERT_TRUE(driver->type(nothing));
        ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) { return prompt_has(m, nothing); }))
            << driver->describe_map();
        ASSERT_TRUE(touch_key("CASH")) << driver->describe_map();
        const auto refused = driver->wait_for(load_box_shown);
        ASSERT_TRUE(refused) << driver->describe_map();
        if (std::string(nothing) == "0") keep_screenshot("pelmora_x_input_tender_zero_refused");
        ASSERT_TRUE(driver->touch(*refused->button("OK")));
        const auto again = driver->wait_for_change(refused->generation, balance);
        ASSERT_TRUE(again) << driver->describe_map();
        EXPECT_FALSE(field_shows(*again, "CHANGE")) << driver->describe_map();
    }
    EXPECT_EQ(console().find("TKV_FS: order 000012 posted"), std::string::npos) << console();
    ASSERT_TRUE(driver->type("1000"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_has(m, "1000"); }))
        << driver->describe_map();
    ASSERT_TRUE(touch_key("CASH")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();
    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    ASSERT_EQ(orders[0].lines.size(), 2u);
    EXPECT_EQ(orders[0].lines[1].substr(69, 8), "   10.00");
}

// The manager's reports: 42 asks for the server the report is for (not a PIN); CLEAR there goes
// back to the menu, as CLEAR on a report shown does; CLEAR on the menu leaves the reports. Report
// 42 for 1001 brings no lines and the prompt line says so.
TEST_F(BadInputOnTerminal4, ClearInTheReportsStepsBackOneScreen) {
    const SaleScript manager{"9999", "12", {}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto menu_shown = [](const TouchMap& m) {
        return order_list_lines(m).size() == kReportMenuRows && !prompt_has(m, "Server#") &&
               !prompt_has(m, "EMPTY");
    };
    auto menu = touch_then("Reports", menu_shown);
    ASSERT_TRUE(menu) << diagnostics();

    ASSERT_TRUE(driver->type("42"));
    const auto asked =
        driver->wait_for([](const TouchMap& m) { return prompt_has(m, "ENTER Server# for this report"); });
    ASSERT_TRUE(asked) << diagnostics();
    EXPECT_FALSE(prompt_has(*asked, "PIN")) << prompt_line(*asked);
    keep_screenshot("pelmora_x_input_report_42_asks_server");
    menu = touch_then("CLEAR", menu_shown);
    ASSERT_TRUE(menu) << "CLEAR at the server number left the menu\n" << diagnostics();

    ASSERT_TRUE(driver->type("05"));
    const auto report = driver->wait_for_change(menu->generation, [](const TouchMap& m) {
        const auto lines = order_list_lines(m);
        return !lines.empty() && lines[0].find("05 Performance STATEMENT") != std::string::npos;
    });
    ASSERT_TRUE(report) << diagnostics();
    menu = touch_then("CLEAR", menu_shown);
    ASSERT_TRUE(menu) << "CLEAR on the report left the menu\n" << diagnostics();

    ASSERT_TRUE(driver->type("42"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_has(m, "ENTER Server#"); }))
        << diagnostics();
    ASSERT_TRUE(driver->type("1001"));
    const auto empty =
        driver->wait_for([](const TouchMap& m) { return prompt_has(m, "Report 42 is EMPTY"); });
    ASSERT_TRUE(empty) << diagnostics();
    keep_screenshot("pelmora_x_input_report_42_empty");
    menu = touch_then("CLEAR", menu_shown);
    ASSERT_TRUE(menu) << diagnostics();

    // CLEAR on the menu leaves the reports: the order key's pass ends there (the order prompt, or
    // the sign-on wait where no pending mode keeps the manager signed on), never the menu again.
    const auto left = touch_then(
        "CLEAR", [](const TouchMap& m) { return waits_for_sign_on(m) || prompt_has(m, kOrderPrompt); });
    ASSERT_TRUE(left) << "CLEAR on the menu did not leave the reports\n" << diagnostics();
    keep_screenshot("pelmora_x_input_reports_left");
}

// The manager signs on through the dialog and off again: the dialog then lists the servers as
// before, and no row signs the manager on with one touch.
TEST_F(BadInputOnTerminal4, TheManagerGetsNoRowOnTheSignOnDialog) {
    const SaleScript manager{"9999", "12", {}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto signed_off = touch_then("CLEAR", sign_on_dialog_shown);
    ASSERT_TRUE(signed_off) << diagnostics();
    keep_screenshot("pelmora_x_input_sign_on_rows_after_manager");
    bool server_listed = false;
    for (const MapTarget& t : signed_off->targets) {
        EXPECT_EQ(t.caption.find("9999"), std::string::npos) << t.caption;
        EXPECT_EQ(t.caption.find("MANAGER"), std::string::npos) << t.caption;
        server_listed = server_listed || t.caption.find("1001") != std::string::npos;
    }
    EXPECT_TRUE(server_listed) << driver->describe_map();
}

// The manager approves a level discount with his code: while it is typed the prompt line shows a
// star for each digit, never the digits.
TEST_F(BadInputOnTerminal4, TheManagersCodeShowsAsStarsWhileTyped) {
    const SaleScript manager{"9999", "31", {"STEAK"}, "Send"};
    ASSERT_TRUE(start_order(manager)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, manager)) << diagnostics();
    const auto discount_key = [](const TouchMap& m) -> const MapTarget* {
        return m.key("*Dis") ? m.key("*Dis") : m.key("Discount");
    };
    const auto rung = driver->wait_for([&](const TouchMap& m) { return discount_key(m) != nullptr; });
    ASSERT_TRUE(rung && driver->touch(*discount_key(*rung))) << diagnostics();
    const auto screen = driver->wait_for_change(rung->generation, [](const TouchMap& m) {
        return m.key("Safari") != nullptr && m.key("ACCEPT") != nullptr;
    });
    ASSERT_TRUE(screen && driver->touch(*screen->key("Safari"))) << diagnostics();
    const auto chosen =
        driver->wait_for([](const TouchMap& m) { return field_shows(m, "15 % Discount Safari"); });
    ASSERT_TRUE(chosen) << diagnostics();
    const MapTarget* list = chosen->first("list");
    ASSERT_NE(list, nullptr);
    MapTarget row = *list;
    row.rect = QRect(list->rect.left() + 4, list->rect.top() + 2, list->rect.width() / 2, 12);
    ASSERT_TRUE(driver->touch(row));
    const auto marked = driver->wait_for([](const TouchMap& m) {
        for (const std::string& l : order_list_lines(m))
            if (l.find("8.50") != std::string::npos) return true;
        return false;
    });
    ASSERT_TRUE(marked && driver->touch(*marked->key("ACCEPT"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter Manager Card"); }))
        << diagnostics();
    ASSERT_TRUE(driver->type("999"));
    const auto typed =
        driver->wait_for([](const TouchMap& m) { return prompt_line(m).rfind("***", 0) == 0; });
    ASSERT_TRUE(typed) << diagnostics();
    EXPECT_EQ(prompt_line(*typed).find("999"), std::string::npos) << prompt_line(*typed);
    keep_screenshot("pelmora_x_input_manager_code_masked");
    ASSERT_TRUE(driver->type("9"));
    ASSERT_TRUE(driver->press_key("Return"));
    const auto done =
        driver->wait_for([&](const TouchMap& m) { return discount_key(m) && field_shows(m, "8.50"); });
    ASSERT_TRUE(done) << diagnostics();
}

// 1001 opens order 12, rings it and sends it; 1002 opens order 12: the order opens (a server of
// the demo's class may take it over) and the prompt line says it is 1001's.
TEST_F(BadInputOnTerminal4, AServerOpeningAnothersOrderIsToldWhoseItIs) {
    const SaleScript first{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(first)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, first)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, first)) << diagnostics();
    ASSERT_FALSE(orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 1 line\n").empty())
        << console();

    const SaleScript second{"1002", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, second)) << diagnostics();
    ASSERT_TRUE(driver->type("12"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "12????"); }))
        << diagnostics();
    ASSERT_TRUE(driver->touch_button("Enter"));
    const auto opened = driver->wait_for(
        [](const TouchMap& m) { return prompt_has(m, "Order of 1001") && m.key("CLASSIC") != nullptr; });
    ASSERT_TRUE(opened) << diagnostics();
    keep_screenshot("pelmora_x_input_order_of_1001");
    // The next key's prompt is the order's own again.
    ASSERT_TRUE(touch_then("CLASSIC", [](const TouchMap& m) { return !prompt_has(m, "Order of 1001"); }))
        << diagnostics();
}

// The order number typed a digit at a time on the keyboard, the first digit then left while the
// clock shows a new time three times (more than the fifteen seconds an empty prompt waits): the
// prompt keeps the digit and the server stays signed on; the second digit and Enter open order 12.
TEST_F(BadInputOnTerminal4, TheOrderNumberWaitsWhileItIsTyped) {
    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, s)) << diagnostics();
    ASSERT_TRUE(driver->type("1"));
    const auto typed =
        driver->wait_for([](const TouchMap& m) { return prompt_line(m).rfind("1????? ", 0) == 0; });
    ASSERT_TRUE(typed) << diagnostics();
    static const std::regex clock(R"(TIME  (\d\d:\d\d:\d\d))");
    const auto clock_of = [](const TouchMap& m) {
        std::smatch match;
        const std::string text = field_caption(m, top_view::kLine2);
        return std::regex_search(text, match, clock) ? match[1].str() : std::string();
    };
    std::string shown = clock_of(*typed);
    for (int change = 0; change < 3; ++change) {
        const auto later =
            driver->wait_for([&](const TouchMap& m) { return !clock_of(m).empty() && clock_of(m) != shown; });
        ASSERT_TRUE(later) << "the clock stayed at " << shown << "\n" << diagnostics();
        shown = clock_of(*later);
        ASSERT_EQ(prompt_line(*later).rfind("1????? ", 0), 0u) << prompt_line(*later);
        ASSERT_FALSE(waits_for_sign_on(*later));
    }
    keep_screenshot("pelmora_x_input_order_number_kept_while_typed");
    ASSERT_TRUE(driver->type("2"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_line(m).rfind("12???? ", 0) == 0; }))
        << diagnostics();
    ASSERT_TRUE(driver->touch_button("Enter"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return prompt_has(m, "Item Entry") && m.key("CLASSIC");
    })) << diagnostics();
}

// Keys that did nothing say what they did: Open Order with no open order says so on the order
// prompt; TOTAL on an order with nothing rung says the check has no items (the box read ")");
// Corrct names the line it marked; after a void in the line editor the prompt line is the order's
// own again, with no "*VOID*" and no note left from before.
TEST_F(BadInputOnTerminal4, KeysThatDidNothingSaySo) {
    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, s)) << diagnostics();
    const auto open_orders_key = [](const TouchMap& m) -> const MapTarget* {
        for (const MapTarget& t : m.targets)
            if (t.kind == "button" && t.enabled && t.caption.rfind("Open", 0) == 0 &&
                t.caption.find("Order") != std::string::npos && t.caption.find("ORDER") == std::string::npos)
                return &t;
        return nullptr;
    };
    const auto prompt = driver->wait_for([&](const TouchMap& m) { return open_orders_key(m) != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*open_orders_key(*prompt))) << diagnostics();
    const auto none = driver->wait_for([](const TouchMap& m) { return prompt_has(m, "NO Open Orders"); });
    ASSERT_TRUE(none) << diagnostics();
    keep_screenshot("pelmora_x_input_no_open_orders");

    ASSERT_TRUE(driver->type("12"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_line(m).rfind("12????", 0) == 0; }))
        << diagnostics();
    ASSERT_TRUE(driver->touch_button("Enter"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return prompt_has(m, "Item Entry") && m.key("CLASSIC");
    })) << diagnostics();
    ASSERT_TRUE(touch_key("TOTAL"));
    const auto box = driver->wait_for(load_box_shown);
    ASSERT_TRUE(box) << diagnostics();
    keep_screenshot("pelmora_x_input_total_on_empty_check");
    ASSERT_TRUE(driver->touch(*box->button("OK")));

    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    const auto marked =
        touch_then("Corrct", [](const TouchMap& m) { return prompt_has(m, "Marked CLASSIC"); });
    ASSERT_TRUE(marked) << diagnostics();
    keep_screenshot("pelmora_x_input_corrct_marked");

    const auto editing = touch_then("Edit", [](const TouchMap& m) { return m.key("VOIDtoggle") != nullptr; });
    ASSERT_TRUE(editing && driver->touch(*editing->key("VOIDtoggle"))) << diagnostics();
    const auto voided = driver->wait_for_change(editing->generation, [](const TouchMap& m) {
        const auto lines = order_list_lines(m);
        return !lines.empty() && lines[0].find("V11001") != std::string::npos;
    });
    ASSERT_TRUE(voided) << diagnostics();
    const auto back = touch_then(
        "CLEAR", [](const TouchMap& m) { return m.key("VOIDtoggle") == nullptr && m.key("Send"); });
    ASSERT_TRUE(back) << diagnostics();
    keep_screenshot("pelmora_x_input_after_void");
    EXPECT_FALSE(prompt_has(*back, "VOID")) << prompt_line(*back);
    EXPECT_TRUE(prompt_has(*back, "Item Entry")) << prompt_line(*back);
}

}  // namespace
}  // namespace pos::xtest
