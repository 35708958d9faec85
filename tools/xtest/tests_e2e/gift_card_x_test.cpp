// The gift card form on terminal 4 of the demo site, with the credit simulator installed as the
// site's credit program: the order opened by touch, the gift card key (*Gif, on the burgers page's
// other half) touched, a void chosen, the card swiped on a keyboard reader (its track arrives as
// typed keys in the form's entry), the amount touched on the form's keypad and the reference typed.
// The credit program approves the void; the form closes, the terminal's request record is left
// cleared, and the card's number shows nowhere beyond its last four digits. Pictures are kept as
// pelmora_x_gift_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {
namespace gift_on_x {

constexpr int kThirdProgramKey = 1020;  // the page key: the page's other half
constexpr char kSwipe[] = ";6035710000000000=4912101?";
constexpr char kRequestKey[] = "21004                 ";

const MapTarget* function_key(const TouchMap& m, const std::string& caption) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "button" && t.enabled && t.caption.find(caption) != std::string::npos) return &t;
    return nullptr;
}

// The form's window: the one that holds its function caption (1602).
std::string form_window(const TouchMap& m) {
    const MapTarget* caption = m.control(1602);
    return caption ? caption->window : std::string();
}

// A control of the form by its id (the key screen behind it has digit keys of its own).
const MapTarget* on_form(const TouchMap& m, int id) {
    const std::string window = form_window(m);
    for (const MapTarget& t : m.targets)
        if (!window.empty() && t.window == window && t.id == id && t.enabled) return &t;
    return nullptr;
}

bool form_says(const TouchMap& m, int id, const std::string& caption) {
    const MapTarget* t = on_form(m, id);
    return t && t->caption == caption;
}

// Every caption of the map that holds more of the card than its last four digits.
std::vector<std::string> captions_with_card_digits(const TouchMap& m) {
    std::vector<std::string> found;
    for (const MapTarget& t : m.targets)
        if (t.caption.find("603571") != std::string::npos || t.caption.find("00000000") != std::string::npos)
            found.push_back(t.window + "/" + t.caption);
    return found;
}

}  // namespace gift_on_x

class GiftCardOnX : public PelmoraOnDemoSite {
  protected:
    GiftCardOnX() { credit_program = true; }

    // Touches the form's control and waits for a map that `after` holds for.
    std::optional<TouchMap> touch_on_form(const TouchMap& now, int id,
                                          const std::function<bool(const TouchMap&)>& after) {
        const MapTarget* t = gift_on_x::on_form(now, id);
        if (!t || !driver->touch(*t)) return std::nullopt;
        return driver->wait_for_change(now.generation, after);
    }
};

TEST_F(GiftCardOnX, AVoidIsSwipedKeyedOnThePadAndApprovedByTheCreditProgram) {
    using namespace gift_on_x;
    const SaleScript s{"1001", "14", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    const auto other = touch_program_key(
        kThirdProgramKey, [](const TouchMap& m) { return function_key(m, "*Gif") != nullptr; });
    ASSERT_TRUE(other) << diagnostics();
    ASSERT_TRUE(driver->touch(*function_key(*other, "*Gif"))) << diagnostics();

    std::vector<std::string> leaked;
    const auto opened = driver->wait_for([](const TouchMap& m) {
        return form_says(m, 1602, "~") && form_says(m, 1600, "Select Process ") && on_form(m, 1166);
    });
    keep_screenshot("pelmora_x_gift_opened");
    ASSERT_TRUE(opened) << driver->describe_map();
    for (int id : {1165, 1164, 1166, 1167, 1168, 1163, 1162, 1156, 1406})
        EXPECT_TRUE(on_form(*opened, id)) << id;

    // VOID Trans: the reader's entry waits for the card.
    const auto chosen = touch_on_form(*opened, 1166, [](const TouchMap& m) {
        return form_says(m, 1602, "Void Transaction") && form_says(m, 1600, "Swipe Card");
    });
    ASSERT_TRUE(chosen) << driver->describe_map();

    // The swipe as the keyboard reader types it: the track shows by its last four digits, the
    // amount is asked for.
    ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
    const auto swiped = driver->wait_for([&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return form_says(m, 1602, "Trans Void") && form_says(m, 1600, "Enter Amount") &&
               m.edit_shows(1601, "************0000");
    });
    keep_screenshot("pelmora_x_gift_swiped");
    ASSERT_TRUE(swiped) << driver->describe_map();

    // 20.00 on the form's keypad (2, 0, 0, 0), Enter to the reference, typed on the keyboard.
    auto now = *swiped;
    for (int id : {1611, 1617, 1617, 1617}) {
        const auto next = touch_on_form(now, id, [](const TouchMap&) { return true; });
        ASSERT_TRUE(next) << driver->describe_map();
        now = *next;
    }
    ASSERT_TRUE(now.edit_shows(1344, "20.00") || driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(1344, "20.00");
    })) << driver->describe_map();
    const auto at_reference = driver->wait_for([](const TouchMap& m) { return on_form(m, 1158) != nullptr; });
    ASSERT_TRUE(at_reference);
    const auto reference = touch_on_form(*at_reference, 1158,
                                         [](const TouchMap& m) { return form_says(m, 1600, "Enter Ref#"); });
    ASSERT_TRUE(reference) << driver->describe_map();
    ASSERT_TRUE(driver->type("98765"));
    const auto ready = driver->wait_for([](const TouchMap& m) { return m.edit_shows(1620, "98765"); });
    keep_screenshot("pelmora_x_gift_void_ready");
    ASSERT_TRUE(ready) << driver->describe_map();

    // Post Amount: the credit program approves, the form closes.
    const MapTarget* post = on_form(*ready, 1618);
    ASSERT_TRUE(post && driver->touch(*post));
    const auto closed = driver->wait_for_change(ready->generation, [&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return form_window(m).empty();
    });
    keep_screenshot("pelmora_x_gift_void_done");
    ASSERT_TRUE(closed) << diagnostics();
    EXPECT_EQ(leaked, std::vector<std::string>{});
    EXPECT_NE(console().find("creditsim: terminal 4 gift card"), std::string::npos) << console();
    EXPECT_NE(console().find(" 20.00: approved 444444"), std::string::npos) << console();

    // The answer taken, the terminal's record is back at rest: status 0, blank from 25.
    const std::string record = stored_record(kRequestKey);
    ASSERT_EQ(record.size(), 256u) << diagnostics();
    EXPECT_EQ(platform::get_u16(reinterpret_cast<const std::uint8_t*>(record.data() + 22)), 0);
    EXPECT_EQ(record.substr(25), std::string(231, ' '));
    EXPECT_EQ(console().find("6035710000000000"), std::string::npos) << console();
    EXPECT_EQ(pelmora_output().find("6035710000000000"), std::string::npos) << pelmora_output();
}

// A new issue of 25.00 on a swiped card: the track goes to the credit program, which names the
// card by its last four digits only; nothing else shows more of it, on the screen or in what the
// servers and Pelmora print.
TEST_F(GiftCardOnX, ANewIssueSendsTheSwipedTrackAndTheCardShowsOnlyByItsLastFourDigits) {
    using namespace gift_on_x;
    const SaleScript s{"1001", "15", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    const auto other = touch_program_key(
        kThirdProgramKey, [](const TouchMap& m) { return function_key(m, "*Gif") != nullptr; });
    ASSERT_TRUE(other) << diagnostics();
    ASSERT_TRUE(driver->touch(*function_key(*other, "*Gif"))) << diagnostics();
    const auto opened = driver->wait_for([](const TouchMap& m) { return on_form(m, 1164) != nullptr; });
    ASSERT_TRUE(opened) << driver->describe_map();
    const auto chosen = touch_on_form(*opened, 1164, [](const TouchMap& m) {
        return form_says(m, 1602, "NewIssue-AddFunds") && form_says(m, 1600, "Swipe Gift Card");
    });
    ASSERT_TRUE(chosen) << driver->describe_map();

    std::vector<std::string> leaked;
    ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
    auto now = driver->wait_for([&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return form_says(m, 1600, "Enter Amount") && m.edit_shows(1601, "************0000");
    });
    ASSERT_TRUE(now) << driver->describe_map();
    for (int id : {1611, 1614, 1617, 1617}) {  // 2 5 0 0
        const auto next = touch_on_form(*now, id, [](const TouchMap&) { return true; });
        ASSERT_TRUE(next) << driver->describe_map();
        now = next;
    }
    const auto ready = driver->wait_for([](const TouchMap& m) { return m.edit_shows(1344, "25.00"); });
    keep_screenshot("pelmora_x_gift_new_issue_ready");
    ASSERT_TRUE(ready) << driver->describe_map();
    const MapTarget* post = on_form(*ready, 1618);
    ASSERT_TRUE(post && driver->touch(*post));
    const auto closed = driver->wait_for_change(ready->generation, [&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return form_window(m).empty();
    });
    keep_screenshot("pelmora_x_gift_new_issue_done");
    ASSERT_TRUE(closed) << diagnostics();
    EXPECT_EQ(leaked, std::vector<std::string>{});
    EXPECT_NE(console().find("creditsim: terminal 4 gift card xxxxxxxxxxxx0000 25.00: approved 444444"),
              std::string::npos)
        << console();
    const std::string record = stored_record(kRequestKey);
    ASSERT_EQ(record.size(), 256u) << diagnostics();
    EXPECT_EQ(record.substr(25), std::string(231, ' '));
    EXPECT_EQ(console().find("6035710000000000"), std::string::npos) << console();
    EXPECT_EQ(pelmora_output().find("6035710000000000"), std::string::npos) << pelmora_output();
}

}  // namespace
}  // namespace pos::xtest
