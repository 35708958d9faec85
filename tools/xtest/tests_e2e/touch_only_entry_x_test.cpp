// Prompts and forms finished by touch alone on terminal 4 of the demo site, as a person at a counter
// terminal without a keyboard finishes them (no key is typed and no key pressed on a keyboard):
// the guest count of Function's "7 Gst & Ck" on the numeric keypad, which shows the prompt line's
// "GUESTS"; the manager's back-office menu, its "6 RECALL Closed Ords" with the days before today
// and the order's transaction number, each on the keypad; and the PLU editor's number, name and
// price fields on the dialog's own keys, the digit pad for the number and the price, the keyboard
// for the name, laid beside the form so that it covers neither the form nor its fields. Pictures
// are kept as pelmora_x_touch_only_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

using top_view::kPromptLine;

// The numeric keypad's prompt.
constexpr int kPadPrompt = 1312;
// The window of the dialogs' keys.
constexpr char kKeysWindow[] = "Keys";
// The PLU editor's number, long name and first price.
constexpr int kPluNumber = 1464;
constexpr int kPluLongName = 1466;
constexpr int kPluPrice1 = 1261;

bool keypad_asks(const TouchMap& m, const std::string& prompt) {
    return field_caption(m, kPadPrompt).find(prompt) != std::string::npos;
}

class TouchOnlyOnX : public SharedDemoSite {
  public:
    // The PLU case accepts a new price: a site of its own.
    static void SetUpTestSuite() { share_site({"ThePluEditorsFieldsAreTypedOnTheDialogsKeys"}); }

  protected:
    bool touch_keypad(const std::string& digits) { return xtest::touch_keypad(*driver, digits); }
    bool touch_keypad_enter() { return xtest::touch_keypad_enter(*driver); }
    bool touch_key(const std::string& caption) { return xtest::touch_key(*driver, caption); }
    // The keys of the dialog's keys window, each waited for and touched.
    bool touch_dialog_keys(const std::vector<std::string>& captions) {
        for (const std::string& caption : captions) {
            const auto keys = driver->wait_for(
                [&](const TouchMap& m) { return m.button(caption, kKeysWindow) != nullptr; });
            if (!keys || !driver->touch(*keys->button(caption, kKeysWindow))) return false;
        }
        return true;
    }
    // A field of the form touched: the dialog's keys come up beside it, the digit pad (its
    // "<<--") or the keyboard (its "Q"). The map once they are up.
    std::optional<TouchMap> touch_field(int id, const std::string& key_of_layout) {
        const auto form = driver->wait_for([id](const TouchMap& m) { return m.edit_with_id(id) != nullptr; });
        if (!form || !driver->touch(*form->edit_with_id(id))) return std::nullopt;
        return driver->wait_for(
            [&](const TouchMap& m) { return m.button(key_of_layout, kKeysWindow) != nullptr; });
    }
    // Rubs the field out a character at a time until it shows nothing.
    bool rub_out(int id, const std::string& rub_key) {
        for (int i = 0; i < 40; ++i) {
            const auto m = driver->wait_for(
                [&](const TouchMap& m) { return m.button(rub_key, kKeysWindow) != nullptr; });
            if (!m) return false;
            if (m->edit_shows(id, "")) return true;
            const std::uint64_t before = m->generation;
            if (!driver->touch(*m->button(rub_key, kKeysWindow))) return false;
            if (!driver->wait_for_change(before, [](const TouchMap&) { return true; })) return false;
        }
        return false;
    }
    // What the keys cover of what the person needs: the field typed into and the form's buttons.
    static std::string covered_by_keys(const TouchMap& m, int typed) {
        QRect keys;
        for (const MapTarget& t : m.targets)
            if (t.window == kKeysWindow) keys |= t.rect;
        std::string covered;
        for (const MapTarget& t : m.targets) {
            if (t.window == kKeysWindow || t.window == kFrameWindow || !t.rect.intersects(keys)) continue;
            if ((t.kind == "edit" && t.id == typed) || t.kind == "button")
                covered += "[" + t.kind + " " + std::to_string(t.id) + " " + t.caption + "]";
        }
        return covered;
    }
};

// Order 61 opened by touch; Function, "7 Gst & Ck": the keypad asks "GUESTS", its 3 and Enter end
// the count and the terminal goes on to the number of checks.
TEST_F(TouchOnlyOnX, TheGuestCountOfFunctionIsTouchedOnTheKeypad) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, "1001")) << diagnostics();
    ASSERT_TRUE(touch_keypad("61") && touch_keypad_enter()) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_has(m, "Item Entry"); }))
        << diagnostics();
    ASSERT_TRUE(touch_key("Function")) << diagnostics();
    ASSERT_TRUE(touch_key("7 Gst & Ck")) << diagnostics();
    const auto guests = driver->wait_for([](const TouchMap& m) { return keypad_asks(m, "GUESTS"); });
    keep_screenshot("pelmora_x_touch_only_guests");
    ASSERT_TRUE(guests) << diagnostics();
    ASSERT_TRUE(touch_keypad("3") && touch_keypad_enter()) << diagnostics();
    const auto checks = driver->wait_for(
        [](const TouchMap& m) { return field_shows(m, "CHECKS") && !keypad_asks(m, "GUESTS"); });
    keep_screenshot("pelmora_x_touch_only_checks");
    ASSERT_TRUE(checks) << diagnostics();
}

// Manager 9999 by touch; "Mgr~Edits": the menu's choice on the keypad, 6, Enter; "ENTER Days
// PREVIOUS" on the keypad, whose 0 answers it; "All~Orders" finds the order closed before (47,
// paid by touch) and "ENTER Order Trans #" asks on the keypad; CLEAR goes back to the menu.
TEST_F(TouchOnlyOnX, TheRecallOfClosedOrdersIsAnsweredOnTheKeypad) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    // Server 1001's order 47 of CLASSIC paid with 10.00 cash, all by touch: a closed order to find.
    ASSERT_TRUE(sign_on_by_touch(*driver, "1001")) << diagnostics();
    ASSERT_TRUE(touch_keypad("47") && touch_keypad_enter()) << diagnostics();
    ASSERT_TRUE(touch_key("CLASSIC")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "TOTAL     9.69"); }))
        << diagnostics();
    ASSERT_TRUE(touch_key("TOTAL")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Balance Due"); }))
        << diagnostics();
    ASSERT_TRUE(touch_keypad("1000") && touch_key("CASH")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();

    ASSERT_TRUE(sign_on_by_touch(*driver, "9999")) << diagnostics();
    ASSERT_TRUE(touch_key("Mgr~Edits")) << diagnostics();
    const auto menu = driver->wait_for([](const TouchMap& m) { return keypad_asks(m, "ENTER EDIT Option"); });
    keep_screenshot("pelmora_x_touch_only_back_office_menu");
    ASSERT_TRUE(menu) << diagnostics();
    ASSERT_TRUE(touch_keypad("6") && touch_keypad_enter()) << diagnostics();
    const auto days =
        driver->wait_for([](const TouchMap& m) { return keypad_asks(m, "ENTER Days PREVIOUS"); });
    keep_screenshot("pelmora_x_touch_only_days_previous");
    ASSERT_TRUE(days) << diagnostics();
    ASSERT_TRUE(touch_keypad("0")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return list_has(m, " 000000 999999") && !keypad_asks(m, "ENTER Days PREVIOUS");
    })) << diagnostics();
    ASSERT_TRUE(touch_key("All~Orders")) << diagnostics();
    const auto number =
        driver->wait_for([](const TouchMap& m) { return keypad_asks(m, "ENTER Order Trans #"); });
    keep_screenshot("pelmora_x_touch_only_order_trans");
    ASSERT_TRUE(number) << diagnostics();
    ASSERT_TRUE(touch_key("CLEAR")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_has(m, "ENTER EDIT Option"); }))
        << diagnostics();
}

// Manager 9999; "Options~#1", "Edit PLU's". The number field touched brings the digit pad up
// clear of the field and of the form's buttons: 11001 and its Enter look CLASSIC up. The long
// name rubbed out and typed on the keyboard, the price rubbed out and 9.25 typed on the digit
// pad; Accept stores both.
TEST_F(TouchOnlyOnX, ThePluEditorsFieldsAreTypedOnTheDialogsKeys) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, "9999")) << diagnostics();
    ASSERT_TRUE(touch_key("Options~#1")) << diagnostics();
    const auto menu = driver->wait_for([](const TouchMap& m) { return m.button("Edit PLU's") != nullptr; });
    ASSERT_TRUE(menu && driver->touch(*menu->button("Edit PLU's"))) << diagnostics();

    const auto number = touch_field(kPluNumber, "<<--");
    keep_screenshot("pelmora_x_touch_only_plu_number");
    ASSERT_TRUE(number) << diagnostics();
    EXPECT_EQ(covered_by_keys(*number, kPluNumber), "");
    ASSERT_TRUE(touch_dialog_keys({"1", "1", "0", "0", "1", "Enter"})) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(kPluLongName, "CLASSIC BURGER          ") && m.edit_shows(kPluPrice1, "    8.95");
    })) << diagnostics();

    const auto keyboard = touch_field(kPluLongName, "Q");
    ASSERT_TRUE(keyboard) << diagnostics();
    ASSERT_TRUE(rub_out(kPluLongName, "<=")) << diagnostics();
    ASSERT_TRUE(touch_dialog_keys({"B", "I", "G", "", "B", "U", "R", "G", "E", "R"})) << diagnostics();
    const auto named =
        driver->wait_for([](const TouchMap& m) { return m.edit_shows(kPluLongName, "BIG BURGER"); });
    keep_screenshot("pelmora_x_touch_only_plu_name");
    ASSERT_TRUE(named) << diagnostics();
    EXPECT_EQ(covered_by_keys(*named, kPluLongName), "");

    ASSERT_TRUE(touch_field(kPluPrice1, "<<--")) << diagnostics();
    ASSERT_TRUE(rub_out(kPluPrice1, "<<--")) << diagnostics();
    ASSERT_TRUE(touch_dialog_keys({"9", ".", "2", "5"})) << diagnostics();
    const auto priced = driver->wait_for([](const TouchMap& m) { return m.edit_shows(kPluPrice1, "9.25"); });
    keep_screenshot("pelmora_x_touch_only_plu_price");
    ASSERT_TRUE(priced) << diagnostics();
    EXPECT_EQ(covered_by_keys(*priced, kPluPrice1), "");
    ASSERT_TRUE(driver->touch_button("Accept")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.edit_shows(kPluNumber, ""); }))
        << diagnostics();
    const std::string record = stored_record("1811001");
    ASSERT_EQ(record.size(), 256u) << diagnostics();
    EXPECT_EQ(record.substr(22, 24), "BIG BURGER              ");
    EXPECT_EQ(platform::get_u32(reinterpret_cast<const std::uint8_t*>(record.data() + 122)), 925u);
}

}  // namespace
}  // namespace pos::xtest
