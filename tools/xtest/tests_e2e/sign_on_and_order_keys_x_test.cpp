// What a person meets on terminal 4 of the demo site between the sign-on and the order's keys,
// on the real Pelmora under an X server of its own: the sign-on wait with line 1 of its own and
// only the keys that do something there, the order number's message window that keeps what was
// typed while the clock goes on, order lines with a plain quantity, the at sign's look-up that is
// not built, the page key that turns the preset page to its other half, and CLEAR on the digits
// of an item. Pictures of the screens are kept as pelmora_x_signon_*.png and pelmora_x_order_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr char kFrame[] = "PELMORA";
// The top view's fields, and the message window's prompt, by control.
constexpr int kLine1 = 1519;
constexpr int kLine2 = 1517;
constexpr int kPromptLine = 1516;
constexpr int kWindowPrompt = 1312;
// The key screen's second and third program keys: the order screen's " <<<----  " and
// " ---->>>  " (shown as arrows).
constexpr int kSecondProgramKey = 1019;
constexpr int kThirdProgramKey = 1020;
constexpr char kOrderPrompt[] = "Enter  Order #";

std::string field_text(const TouchMap& m, int id) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "field" && t.id == id) return t.caption;
    return {};
}

bool prompt_starts(const TouchMap& m, const std::string& text) {
    return field_text(m, kPromptLine).rfind(text, 0) == 0;
}

bool ok_box_shown(const TouchMap& m) {
    return m.button("OK") && !m.button("Cancel") && !m.shows_window(kFrame);
}

// The clock's time on line 2 ("HH:MM:SS"); empty while line 2 shows none.
std::string clock_of(const TouchMap& m) {
    static const std::regex clock(R"(\d\d/\d\d/\d\d \d TIME  (\d\d:\d\d:\d\d)  04)");
    std::smatch match;
    const std::string text = field_text(m, kLine2);
    return std::regex_search(text, match, clock) ? match[1].str() : std::string();
}

class SignOnAndOrderKeysOnX : public PelmoraOnDemoSite {
  protected:
    // Pelmora started, the load's boxes ("Printer Not Ready !!") acknowledged: the sign-on dialog.
    bool at_sign_on_dialog() {
        start_pelmora();
        for (int box = 0; box < 6; ++box) {
            const auto m = driver->wait_for(
                [](const TouchMap& x) { return sign_on_dialog_shown(x) || ok_box_shown(x); }, kLoadLimitMs);
            if (!m) return false;
            if (sign_on_dialog_shown(*m)) return true;
            if (!driver->touch(*m->button("OK"))) return false;
            if (!driver->wait_for_change(m->generation, [](const TouchMap& x) { return !ok_box_shown(x); }))
                return false;
        }
        return false;
    }

    // Signed on as 1001 with order 12 open: the terminal's own page (the burgers) shows.
    bool order_open() {
        const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
        return at_sign_on_dialog() && sign_on(*driver, s) && open_order(*driver, s);
    }

    // Touches the key of the caption, then waits for a map written after the touch that `after`
    // holds for.
    std::optional<TouchMap> touch_and_wait(const std::string& caption,
                                           const std::function<bool(const TouchMap&)>& after) {
        const auto before = driver->wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
        if (!before || !driver->touch(*before->key(caption))) return std::nullopt;
        return driver->wait_for_change(before->generation, after);
    }

    // The page key, " ---->>>  ".
    std::optional<TouchMap> touch_page_key(const std::function<bool(const TouchMap&)>& after) {
        return touch_program_key(kThirdProgramKey, after);
    }
};

// The sign-on wait and the order number prompt. Line 1 does not keep the load's "Printer Not
// Ready !!"; the wait offers no help keys where help is off. The order number's message window
// asks for the order number, and what was touched on it stays there while the clock goes on, so
// that BACK takes a digit back even after ten seconds and more; the number touched then opens the
// order.
TEST_F(SignOnAndOrderKeysOnX, TheOrderNumbersWindowKeepsWhatWasTouchedWhileTheClockGoesOn) {
    ASSERT_TRUE(at_sign_on_dialog()) << diagnostics();
    keep_screenshot("pelmora_x_signon_dialog");
    const auto wait = dismiss_sign_on_dialog(*driver);
    ASSERT_TRUE(wait) << diagnostics();
    EXPECT_EQ(field_text(*wait, kLine1).find("Printer"), std::string::npos) << field_text(*wait, kLine1);
    EXPECT_FALSE(clock_of(*wait).empty()) << field_text(*wait, kLine2);
    for (const char* key : {"HelpTermnl", "HelpManual", "HelpRecipe"})
        EXPECT_EQ(wait->key(key), nullptr) << key;
    EXPECT_NE(wait->key("CLEAR"), nullptr);
    keep_screenshot("pelmora_x_signon_wait");

    // Four digits typed sign on without Enter.
    ASSERT_TRUE(driver->type("1001"));
    const auto prompt = driver->wait_for([](const TouchMap& m) {
        return prompt_starts(m, std::string("?????? ") + kOrderPrompt) &&
               field_text(m, kWindowPrompt).find("Open ORDER") != std::string::npos;
    });
    ASSERT_TRUE(prompt) << diagnostics();
    EXPECT_EQ(field_text(*prompt, kLine1).find_first_not_of(' '), std::string::npos)
        << field_text(*prompt, kLine1);

    ASSERT_TRUE(driver->touch_button("1", kFrame));
    const auto typed = driver->wait_for([](const TouchMap& m) { return prompt_starts(m, "1????? "); });
    ASSERT_TRUE(typed) << diagnostics();
    // The clock shows a new time twice (every ten seconds): the window stays as it was meanwhile.
    std::string shown = clock_of(*typed);
    for (int change = 0; change < 2; ++change) {
        const auto later =
            driver->wait_for([&](const TouchMap& m) { return !clock_of(m).empty() && clock_of(m) != shown; });
        ASSERT_TRUE(later) << "the clock stayed at " << shown << "\n" << diagnostics();
        shown = clock_of(*later);
        EXPECT_TRUE(prompt_starts(*later, "1????? ")) << field_text(*later, kPromptLine);
        EXPECT_NE(field_text(*later, kWindowPrompt).find("Open ORDER"), std::string::npos);
    }
    keep_screenshot("pelmora_x_signon_order_number_kept");
    const auto back_key = driver->wait_for([](const TouchMap& m) { return m.key("BACK") != nullptr; });
    ASSERT_TRUE(back_key && driver->touch(*back_key->key("BACK")));
    const auto back = driver->wait_for(
        [](const TouchMap& m) { return prompt_starts(m, std::string("?????? ") + kOrderPrompt); });
    ASSERT_TRUE(back) << "BACK took nothing back\n" << diagnostics();
    // The emptied field waits its full time again: the number touched now opens the order.
    ASSERT_TRUE(driver->touch_button("1", kFrame));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_starts(m, "1????? "); }))
        << diagnostics();
    ASSERT_TRUE(driver->touch_button("2", kFrame));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_starts(m, "12???? "); }))
        << diagnostics();
    const auto enter = driver->wait_for([](const TouchMap& m) { return m.key("Enter") != nullptr; });
    ASSERT_TRUE(enter && driver->touch(*enter->key("Enter")));
    const auto opened = driver->wait_for(
        [](const TouchMap& m) { return prompt_starts(m, "xxxxx Item Entry") && m.key("CLASSIC"); });
    ASSERT_TRUE(opened) << diagnostics();
    keep_screenshot("pelmora_x_signon_order_opened");
}

// Order lines of every group read a plain quantity (1.00), no group's items marked as counted;
// the at sign asks for the quantity of the next item (2 and Enter, then DIETCOLA: two of them); CLEAR
// takes back a digit typed before an item.
TEST_F(SignOnAndOrderKeysOnX, OrderLinesReadAPlainQuantityAndTheAtSignAsksForTheQuantity) {
    ASSERT_TRUE(order_open()) << diagnostics();
    struct Step {
        const char* group;  // the group's key first, or nullptr
        const char* item;
    } steps[] = {{nullptr, "CLASSIC"}, {"&Pizza", "MARGHER"}, {"&Drinks", "COLA"}};
    std::size_t lines = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.item);
        if (s.group) {
            ASSERT_TRUE(touch_and_wait(s.group, [&](const TouchMap& m) { return m.key(s.item) != nullptr; }))
                << diagnostics();
        }
        const auto rung =
            touch_and_wait(s.item, [&](const TouchMap& m) { return order_list_lines(m).size() > lines; });
        ASSERT_TRUE(rung) << diagnostics();
        lines = order_list_lines(*rung).size();
        const std::string line = order_list_lines(*rung).back();
        EXPECT_NE(line.find(s.item), std::string::npos) << line;
        EXPECT_NE(line.find(" 1.00 "), std::string::npos) << line;
        EXPECT_EQ(line.find("q"), std::string::npos) << line;
    }
    keep_screenshot("pelmora_x_order_plain_quantities");

    const auto at = touch_and_wait("@", [](const TouchMap& m) {
        return field_text(m, kPromptLine).find("ENTER Quantity") != std::string::npos;
    });
    ASSERT_TRUE(at) << diagnostics();
    EXPECT_EQ(order_list_lines(*at).size(), lines);
    keep_screenshot("pelmora_x_order_at_quantity");
    ASSERT_TRUE(driver->type("2"));
    const auto typed = driver->wait_for([](const TouchMap& m) { return m.key("Enter") != nullptr; });
    ASSERT_TRUE(typed && driver->touch(*typed->key("Enter"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_starts(m, "xxxxx Item Entry"); }))
        << diagnostics();
    const auto two = touch_and_wait("DIETCOLA", [&](const TouchMap& m) {
        return order_list_lines(m).size() > lines &&
               order_list_lines(m).back().find("DIETCOLA") != std::string::npos;
    });
    ASSERT_TRUE(two) << diagnostics();
    lines = order_list_lines(*two).size();
    const std::string two_line = order_list_lines(*two).back();
    EXPECT_NE(two_line.find(" 2.00 "), std::string::npos) << two_line;

    // A digit, CLEAR, and the item: it is rung once.
    ASSERT_TRUE(driver->type("2"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_starts(m, "2xxxx"); }))
        << diagnostics();
    ASSERT_TRUE(touch_and_wait("CLEAR", [](const TouchMap& m) {
        return prompt_starts(m, "xxxxx Item Entry");
    })) << diagnostics();
    const auto cola =
        touch_and_wait("COLA", [&](const TouchMap& m) { return order_list_lines(m).size() > lines; });
    ASSERT_TRUE(cola) << diagnostics();
    const std::string line = order_list_lines(*cola).back();
    EXPECT_NE(line.find(" 1.00 "), std::string::npos) << line;
    EXPECT_NE(line.find(" 2.25 "), std::string::npos) << line;
}

// The page key turns the preset page to its other half (columns 6-10 of the group's layout; the
// demo puts the group keys and the fuel pump key there) and back; the back arrow brings the first half back, and
// its keys ring their items; a group's key touched on the second half opens that group's page on
// its first half.
TEST_F(SignOnAndOrderKeysOnX, ThePageKeyTurnsThePresetPageToItsOtherHalf) {
    ASSERT_TRUE(order_open()) << diagnostics();
    keep_screenshot("pelmora_x_order_page_first_half");
    const auto second =
        touch_page_key([](const TouchMap& m) { return m.key("CLASSIC") == nullptr && m.key("&Pizza"); });
    ASSERT_TRUE(second) << diagnostics();
    keep_screenshot("pelmora_x_order_page_second_half");
    const auto first = touch_page_key([](const TouchMap& m) { return m.key("CLASSIC") != nullptr; });
    ASSERT_TRUE(first) << diagnostics();
    ASSERT_TRUE(touch_page_key([](const TouchMap& m) {
        return m.key("CLASSIC") == nullptr && m.key("&Pizza");
    })) << diagnostics();
    const auto back =
        touch_program_key(kSecondProgramKey, [](const TouchMap& m) { return m.key("CLASSIC") != nullptr; });
    ASSERT_TRUE(back) << "the back arrow left the second half up\n" << diagnostics();
    keep_screenshot("pelmora_x_order_page_back_to_first_half");
    const auto classic =
        touch_and_wait("CLASSIC", [](const TouchMap& m) { return !order_list_lines(m).empty(); });
    ASSERT_TRUE(classic) << diagnostics();
    EXPECT_NE(order_list_lines(*classic).back().find("11001"), std::string::npos)
        << order_list_lines(*classic).back();
    ASSERT_TRUE(touch_page_key([](const TouchMap& m) {
        return m.key("CLASSIC") == nullptr && m.key("&Pizza");
    })) << diagnostics();
    const auto pizza =
        touch_and_wait("&Pizza", [](const TouchMap& m) { return m.key("MARGHER") != nullptr; });
    ASSERT_TRUE(pizza) << diagnostics();
    keep_screenshot("pelmora_x_order_page_pizza_first_half");
    const auto rung =
        touch_and_wait("MARGHER", [](const TouchMap& m) { return order_list_lines(m).size() > 1; });
    ASSERT_TRUE(rung) << diagnostics();
    EXPECT_NE(order_list_lines(*rung).back().find("21001"), std::string::npos)
        << order_list_lines(*rung).back();
}

// SIGN ON on the dialog's first row (the demo's 1001 SMITH JOHN) touched the moment the dialog
// appears: right after the program's load, and again each time CLEAR at the empty order number
// prompt signs the operator off and the dialog comes back. Each touch signs him on: the order
// number prompt with his name, never a dialog that stays as if nothing was touched.
TEST_F(SignOnAndOrderKeysOnX, SignOnTouchedAsTheDialogAppearsIsTaken) {
    ASSERT_TRUE(at_sign_on_dialog()) << diagnostics();
    constexpr int kTimes = 6;
    for (int time = 0; time < kTimes; ++time) {
        SCOPED_TRACE("sign-on " + std::to_string(time + 1));
        const auto dialog = driver->wait_for(sign_on_dialog_shown);
        ASSERT_TRUE(dialog) << diagnostics();
        const MapTarget* first = nullptr;
        for (const MapTarget& t : dialog->targets) {
            if (t.window == kSignOnDialog && t.caption == "SIGN ON" && (!first || t.rect.top() < first->rect.top()))
                first = &t;
        }
        ASSERT_NE(first, nullptr) << driver->describe_map();
        ASSERT_TRUE(driver->touch(*first));
        // The picture banner that the idle screen put up stands over the key screen: hidden.
        const auto asked = past_picture_banner(*driver, [](const TouchMap& m) {
            return field_shows(m, kOrderPrompt) && field_shows(m, "1001 SMITH") && m.key("CLEAR") != nullptr;
        });
        keep_screenshot("pelmora_x_signon_touched_at_once_" + std::to_string(time + 1));
        ASSERT_TRUE(asked) << diagnostics();
        ASSERT_TRUE(driver->touch(*asked->key("CLEAR"))) << driver->describe_map();
    }
}

}  // namespace
}  // namespace pos::xtest
