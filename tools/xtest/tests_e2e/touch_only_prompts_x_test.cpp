// Prompts that read their keys one at a time, answered by touch alone on terminal 4 of the demo
// site (no key typed on a keyboard): the manager's report shown until CLEAR, which the screen's
// own CLEAR key gives, after its number on the keypad; the item class list of the messages menu,
// chosen on the keypad and left with CLEAR; a closed order found by the manager's review, whose
// "ENTER (1) TO Display" is answered with the keypad's 1; and a room charge's guest, whose digit
// is touched on the keypad that comes up with "x  Guest 1-8". Where the prompt waits, the keys it
// takes stand on the screen with nothing laid over them. Pictures are kept as
// pelmora_x_touch_prompts_*.png.
#include <gtest/gtest.h>

#include <QRect>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

// The numeric keypad's prompt.
constexpr int kPadPrompt = 1312;
// The on-screen keyboard's Enter and its CLEAR.
constexpr int kKeyboardEnter = 1080;
constexpr int kKeyboardClear = 1082;

bool keyboard_shown(const TouchMap& m) {
    return m.button_with_id(kKeyboardEnter) != nullptr;
}

// The key screen's own CLEAR (the frame's key, not the keyboard's); null when no touch reaches it.
const MapTarget* screens_clear(const TouchMap& m) {
    for (const MapTarget& t : m.targets) {
        if (t.window != kFrameWindow || t.kind != "button" || t.id == kKeyboardClear) continue;
        const std::size_t first = t.caption.find_first_not_of(' ');
        if (first != std::string::npos && t.caption.substr(first, t.caption.find_last_not_of(' ') + 1 - first) == "CLEAR")
            return &t;
    }
    return nullptr;
}

bool keypad_shown(const TouchMap& m) {
    return m.field_with_id(kPadPrompt) != nullptr;
}

// What lies over the key of the caption: every other button or field whose rectangle reaches
// into it ("" when the key stands free; "missing" when there is no such key).
std::string laid_over(const TouchMap& m, const std::string& caption) {
    const MapTarget* key = m.key(caption);
    if (!key) return "missing";
    std::string over;
    for (const MapTarget& t : m.targets) {
        if (&t == key || (t.kind != "button" && t.kind != "field") || !t.rect.intersects(key->rect)) continue;
        over += "[" + t.kind + " " + std::to_string(t.id) + " " + t.caption + "]";
    }
    return over;
}

class TouchOnlyPromptsOnX : public SharedDemoSite {};

// Manager 9999 by touch; Reports, and the report menu's number 05 on the keypad. The statement
// shows until CLEAR: the screen's CLEAR and PRINT keys stand free, the keypad has gone. CLEAR
// brings the menu back, and the menu's CLEAR leaves it: the terminal waits for a sign-on.
TEST_F(TouchOnlyPromptsOnX, AReportShownIsLeftWithTheScreensClearKey) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, "9999")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Reports")) << diagnostics();
    const auto menu = driver->wait_for(
        [](const TouchMap& m) { return order_list_lines(m).size() >= 18 && keypad_shown(m); });
    keep_screenshot("pelmora_x_touch_prompts_report_menu");
    ASSERT_TRUE(menu) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "05")) << diagnostics();
    const auto report = driver->wait_for(
        [](const TouchMap& m) { return list_has(m, "05 Performance STATEMENT by") && !keypad_shown(m); });
    keep_screenshot("pelmora_x_touch_prompts_report_shown");
    ASSERT_TRUE(report) << diagnostics();
    EXPECT_EQ(laid_over(*report, "CLEAR"), "");
    EXPECT_EQ(laid_over(*report, "PRINT"), "");
    ASSERT_TRUE(driver->touch(*report->key("CLEAR"))) << diagnostics();
    const auto again = driver->wait_for([](const TouchMap& m) {
        return order_list_lines(m).size() >= 18 && !list_has(m, "Performance STATEMENT") && keypad_shown(m);
    });
    ASSERT_TRUE(again) << diagnostics();
    EXPECT_EQ(laid_over(*again, "CLEAR"), "");
    ASSERT_TRUE(driver->touch(*again->key("CLEAR"))) << diagnostics();
    const auto left = driver->wait_for(waits_for_sign_on);
    keep_screenshot("pelmora_x_touch_prompts_report_left");
    EXPECT_TRUE(left) << diagnostics();
}

// Server 1001 by touch; Credit with nothing entered opens the messages menu, whose choice 5 is
// touched on the keypad. The item class list waits for CLEAR, which stands free on the screen;
// CLEAR brings the menu back and CLEAR again leaves it.
TEST_F(TouchOnlyPromptsOnX, TheItemClassListIsLeftWithTheScreensClearKey) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, "1001")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Credit")) << diagnostics();
    const auto menu = driver->wait_for(
        [](const TouchMap& m) { return list_has(m, "5 PLU X Reference") && keypad_shown(m); });
    keep_screenshot("pelmora_x_touch_prompts_messages_menu");
    ASSERT_TRUE(menu) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "5")) << diagnostics();
    const auto classes = driver->wait_for([](const TouchMap& m) {
        return list_has(m, "11001CLASSIC") && !list_has(m, "5 PLU X Reference") && !keypad_shown(m);
    });
    keep_screenshot("pelmora_x_touch_prompts_item_classes");
    ASSERT_TRUE(classes) << diagnostics();
    EXPECT_EQ(laid_over(*classes, "CLEAR"), "");
    ASSERT_TRUE(driver->touch(*classes->key("CLEAR"))) << diagnostics();
    const auto again = driver->wait_for(
        [](const TouchMap& m) { return list_has(m, "5 PLU X Reference") && keypad_shown(m); });
    ASSERT_TRUE(again) << diagnostics();
    ASSERT_TRUE(driver->touch(*again->key("CLEAR"))) << diagnostics();
    const auto left = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Enter  Order #") && order_list_lines(m).empty();
    });
    keep_screenshot("pelmora_x_touch_prompts_messages_left");
    EXPECT_TRUE(left) << diagnostics();
}

// Server 1001's order 48 of CLASSIC paid with 10.00 cash, all by touch; manager 9999's
// "Mgr~Edits", 6 and Enter, 0 days before today, "All~Orders": the order's transaction number
// touched on the keypad shows it, and "ENTER (1) TO Display" asks with the keypad up beside the
// screen's ACCEPT, Re-Try and CLEAR, whose 1 loads the order for viewing.
TEST_F(TouchOnlyPromptsOnX, TheReviewsDisplayIsAnsweredWithTheKeypadsOne) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(classic_to_tender_by_touch(*driver, "1001", "48")) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "1000") && touch_key(*driver, "CASH")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();

    ASSERT_TRUE(sign_on_by_touch(*driver, "9999")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Mgr~Edits")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return keypad_shown(m) && field_caption(m, kPadPrompt).find("ENTER EDIT Option") != std::string::npos;
    })) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "6") && touch_keypad_enter(*driver)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return keypad_shown(m) && field_caption(m, kPadPrompt).find("ENTER Days PREVIOUS") != std::string::npos;
    })) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "0")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return list_has(m, " 000000 999999"); }))
        << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "All~Orders")) << diagnostics();
    const auto found =
        driver->wait_for([](const TouchMap& m) { return list_has(m, "> Trans#") && list_has(m, "000048"); });
    ASSERT_TRUE(found) << diagnostics();
    const std::string number = listed_transaction_number(*found, "000048");
    ASSERT_EQ(number.size(), 5u) << joined(order_list_lines(*found));
    ASSERT_TRUE(touch_keypad(*driver, number)) << diagnostics();
    const auto display = driver->wait_for([&](const TouchMap& m) {
        return list_has(m, "Tr# " + number) && keypad_shown(m) &&
               field_caption(m, kPadPrompt).find("ENTER (1) TO Display") != std::string::npos;
    });
    keep_screenshot("pelmora_x_touch_prompts_review_display");
    ASSERT_TRUE(display) << diagnostics();
    for (const char* key : {"ACCEPT", "Re-Try", "CLEAR"}) EXPECT_EQ(laid_over(*display, key), "") << key;
    ASSERT_TRUE(touch_keypad(*driver, "1")) << diagnostics();
    const auto viewed = driver->wait_for([](const TouchMap& m) {
        return list_has(m, "CLASSIC") && !list_has(m, "Trans#") && !keypad_shown(m) && m.key("Page All") != nullptr;
    });
    keep_screenshot("pelmora_x_touch_prompts_review_viewed");
    EXPECT_TRUE(viewed) << diagnostics();
}

// Manager 9999 by touch; "Mgr~Edits" lists the back-office menu, and its row "6 RECALL Closed
// Ords" touched (nothing typed) runs that choice: "ENTER Days PREVIOUS" asks on the keypad and the
// manager is still signed on. CLEAR goes back to the menu, and the menu's CLEAR leaves it.
TEST_F(TouchOnlyPromptsOnX, ABackOfficeMenuRowTouchedRunsItsChoice) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, "9999")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Mgr~Edits")) << diagnostics();
    const auto menu = driver->wait_for(back_office_menu_shown);
    keep_screenshot("pelmora_x_touch_prompts_back_office_menu");
    ASSERT_TRUE(menu) << diagnostics();
    const std::vector<std::string> lines = order_list_lines(*menu);
    int row = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("6 RECALL Closed Ords", 0) == 0) row = static_cast<int>(i) + 1;
    ASSERT_GT(row, 0) << joined(lines);
    // More rows than the list's height shows: the list keeps its last row in view, scrolled by
    // whole rows.
    const MapTarget* list = menu->first("list");
    constexpr int kRowHigh = 29;
    const int count = static_cast<int>(lines.size());
    const int hidden = std::max(0, (count * kRowHigh - list->rect.height() + kRowHigh - 1) / kRowHigh);
    const int top = list->rect.top() + (row - 1 - hidden) * kRowHigh;
    MapTarget touched = *list;
    touched.rect = QRect(list->rect.left() + 4, top + kRowHigh / 4, list->rect.width() / 2, kRowHigh / 2);
    ASSERT_TRUE(driver->touch(touched)) << diagnostics();
    const auto days = driver->wait_for([](const TouchMap& m) {
        return waits_for_sign_on(m) ||
               (keypad_shown(m) && field_caption(m, kPadPrompt).find("ENTER Days PREVIOUS") != std::string::npos);
    });
    keep_screenshot("pelmora_x_touch_prompts_back_office_row_touched");
    ASSERT_TRUE(days) << diagnostics();
    ASSERT_FALSE(waits_for_sign_on(*days)) << "the row's touch signed the manager off";
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(back_office_menu_shown)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << diagnostics();
    EXPECT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();
}

// Manager 9999 by touch; "Mgr~Edits", 5 and Enter ("5 EDIT Employee Rcd") and server 1002's card
// number on the keypad. The employee form asks his long name with the on-screen keyboard up, which
// stands over the key screen and its CLEAR; the keyboard's own CLEAR does what CLEAR does on the
// form: on the short name (reached with the keyboard's Enter, nothing typed) it starts the form
// again at the long name, and there it cancels the form: the keyboard goes, the back-office menu is
// back and the employee's record keeps its names.
TEST_F(TouchOnlyPromptsOnX, ATextPromptIsLeftWithTheKeyboardsClear) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, "9999")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Mgr~Edits")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return back_office_menu_shown(m) && keypad_shown(m); }))
        << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "5") && touch_keypad_enter(*driver)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return keypad_shown(m) && prompt_has(m, "Enter Employee Card#");
    })) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "1002")) << diagnostics();
    auto field_asked = [](const std::string& field) {
        return [field](const TouchMap& m) {
            return field_shows(m, field) && keyboard_shown(m) && m.button_with_id(kKeyboardClear) != nullptr;
        };
    };
    const auto long_name = driver->wait_for(field_asked("Employee LONG NAME"));
    keep_screenshot("pelmora_x_touch_prompts_keyboard_long_name");
    ASSERT_TRUE(long_name) << diagnostics();
    // The screen's CLEAR lies under the keyboard, where no touch reaches it.
    EXPECT_EQ(screens_clear(*long_name), nullptr) << diagnostics();
    ASSERT_TRUE(driver->touch(*long_name->button_with_id(kKeyboardEnter))) << diagnostics();
    const auto short_name = driver->wait_for(field_asked("Employee SHORT Name"));
    keep_screenshot("pelmora_x_touch_prompts_keyboard_short_name");
    ASSERT_TRUE(short_name) << diagnostics();
    ASSERT_TRUE(driver->touch(*short_name->button_with_id(kKeyboardClear))) << diagnostics();
    const auto again = driver->wait_for_change(short_name->generation, field_asked("Employee LONG NAME"));
    ASSERT_TRUE(again) << diagnostics();
    ASSERT_TRUE(driver->touch(*again->button_with_id(kKeyboardClear))) << diagnostics();
    const auto left = driver->wait_for([](const TouchMap& m) {
        return back_office_menu_shown(m) && !keyboard_shown(m) && m.button_with_id(kKeyboardClear) == nullptr;
    });
    keep_screenshot("pelmora_x_touch_prompts_keyboard_cleared");
    ASSERT_TRUE(left) << diagnostics();
    EXPECT_EQ(laid_over(*left, "CLEAR"), "");
    const std::string record = stored_record("191002");
    ASSERT_EQ(record.size(), 256u);
    EXPECT_EQ(record.substr(22, 10), "JONES MARY");
    EXPECT_EQ(record.substr(46, 10), "JONES MARY");
}

// The employee editor (manager 9999, "Options~#1", "Edit Employee Rcs"), server 1002 chosen and
// his long name touched: the dialog's keys come up, the keyboard with its Close where the engine's
// keyboard has CLEAR. Close puts the keys away and Exit, the dialog's way out, is then touched: the
// dialog ends as Exit ends it without the keys: the dialog and its keys gone, the manager at his
// order prompt, the employee's names as they were.
TEST_F(TouchOnlyPromptsOnX, ADialogsTextFieldIsLeftByTouchWhileItsKeysShow) {
    constexpr int kLongName = 1466;
    constexpr int kExit = 1156;
    static constexpr char kKeys[] = "Keys";
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, "9999")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Options~#1")) << diagnostics();
    ASSERT_TRUE(driver->touch_button("Edit Employee Rcs")) << diagnostics();
    const auto editor = driver->wait_for([](const TouchMap& m) {
        return m.button("Accept Changes") && m.row("1002") && !m.shows_window("Function CONTROL Dialog");
    });
    ASSERT_TRUE(editor && driver->touch(*editor->row("1002"))) << diagnostics();
    const auto loaded = driver->wait_for([](const TouchMap& m) { return m.edit_shows(1548, "1002"); });
    ASSERT_TRUE(loaded) << diagnostics();
    const MapTarget* field = loaded->control(kLongName);
    ASSERT_NE(field, nullptr) << diagnostics();
    ASSERT_TRUE(driver->touch(*field)) << diagnostics();
    const auto keys = driver->wait_for(
        [&](const TouchMap& m) { return m.button("Q", kKeys) != nullptr && m.button("Close", kKeys) != nullptr; });
    keep_screenshot("pelmora_x_touch_prompts_dialog_keys");
    ASSERT_TRUE(keys) << diagnostics();
    ASSERT_TRUE(driver->touch(*keys->button("Close", kKeys))) << diagnostics();
    const auto put_away = driver->wait_for([](const TouchMap& m) {
        return !m.shows_window(kKeys) && m.control(kExit) != nullptr && m.control(kExit)->enabled;
    });
    keep_screenshot("pelmora_x_touch_prompts_dialog_keys_closed");
    ASSERT_TRUE(put_away) << diagnostics();
    ASSERT_TRUE(driver->touch(*put_away->control(kExit))) << diagnostics();
    const auto left = driver->wait_for([](const TouchMap& m) {
        return !m.shows_window(kKeys) && m.button("Accept Changes") == nullptr && field_shows(m, "Enter  Order #");
    });
    keep_screenshot("pelmora_x_touch_prompts_dialog_left");
    ASSERT_TRUE(left) << diagnostics();
    const std::string record = stored_record("191002");
    ASSERT_EQ(record.size(), 256u);
    EXPECT_EQ(record.substr(22, 10), "JONES MARY");
}

// The hotel is the credit simulator: a folio not ending 999 gets the room's guest list, and the
// guest chosen is posted.
class TouchOnlyRoomGuestOnX : public PelmoraOnDemoSite {
  protected:
    TouchOnlyRoomGuestOnX() { credit_program = true; }
};

// Order 14 of server 1001: CLASSIC, TOTAL, 9.69 on the keypad and the Room medium; the folio 1234
// on the on-screen keyboard and its Enter. The hotel lists the guests; "x  Guest 1-8" asks with
// the keypad up beside the list, whose rows it leaves uncovered, and its 1 chooses the first:
// the charge posts and the alarm's CLEAR (a screen key) ends the order.
TEST_F(TouchOnlyRoomGuestOnX, TheRoomsGuestIsChosenOnTheKeypad) {
    const SaleScript s{"1001", "14", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s) && ring_items(*driver, s) && touch_key(*driver, "TOTAL")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due     9.69") && m.key("Room") != nullptr;
    })) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "969")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("969") != std::string::npos;
    })) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Room")) << diagnostics();
    std::string folio;
    for (const std::string key : {"1", "2", "3", "4"}) {
        const auto up = driver->wait_for([&](const TouchMap& m) {
            return field_caption(m, top_view::kPromptLine).find(folio + "x") != std::string::npos &&
                   m.button_with_id(kKeyboardEnter) != nullptr && m.button(key) != nullptr;
        });
        ASSERT_TRUE(up) << key << "\n" << diagnostics();
        ASSERT_TRUE(driver->touch(*up->button(key))) << diagnostics();
        folio += key;
    }
    const auto typed = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("1234") != std::string::npos &&
               m.button_with_id(kKeyboardEnter) != nullptr;
    });
    ASSERT_TRUE(typed && driver->touch(*typed->button_with_id(kKeyboardEnter))) << diagnostics();

    const auto guests = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).rfind("x  Guest 1-8", 0) == 0 && keypad_shown(m) &&
               field_caption(m, kPadPrompt).find("Guest 1-8") != std::string::npos && !order_list_lines(m).empty();
    });
    keep_screenshot("pelmora_x_touch_prompts_room_guests");
    ASSERT_TRUE(guests) << diagnostics();
    // The guests' rows stand clear of the keypad.
    for (const MapTarget& t : guests->targets) {
        if (t.kind != "row") continue;
        const MapTarget* pad = guests->field_with_id(kPadPrompt);
        EXPECT_FALSE(t.rect.intersects(pad->rect)) << t.caption;
    }
    ASSERT_TRUE(touch_keypad(*driver, "1")) << diagnostics();
    const auto posted = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kLine1).find("Beep Active - CLEAR") != std::string::npos &&
               m.key("CLEAR") != nullptr && !keypad_shown(m);
    });
    keep_screenshot("pelmora_x_touch_prompts_room_posted");
    ASSERT_TRUE(posted) << diagnostics();
    EXPECT_EQ(laid_over(*posted, "CLEAR"), "");
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();
    const auto orders = orders_once_posted("TKV_FS: order 000014 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    EXPECT_EQ(orders[0].header[39], '1') << orders[0].header;
}

}  // namespace
}  // namespace pos::xtest
