// Every text on terminal 4's screens shows whole, at 800 x 600 and at 1024 x 768: the demo site's
// Pelmora is walked by touch through its sign-on, the order prompt, the item screen with each of
// its group pages, the function keys, the tender screen, and, for the manager, his order prompt,
// the manager's menu and the employee editor with an employee loaded, the reports list, the
// back-office menu, the closed-order recall, the time clock, the employee form's name on the
// on-screen keyboard and the manager's function keys; and on the table terminal (6) the table map,
// its table edit, the open orders list and the split checks dialog and line screen. On
// each screen the touch map's "cut" targets (a caption, field or cell that Pelmora's own font
// metrics cannot fit in its room, a list's or tree's shown row among them) are the texts a person
// would see clipped: there must be none. The manager menu's help tree is also walked to its last
// topic. Pictures: pelmora_x_captions_WIDTH_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

// The on-screen keyboard's CLEAR.
constexpr int kKeyboardClear = 1082;
// The table terminal's map and its number list (table edit), and the open orders list.
constexpr char kTableMap[] = "Table Map";
constexpr int kTableNumberList = 1218;
constexpr char kOpenOrders[] = "List OPEN Orders by Server";

// The first enabled key whose caption starts with the digit (a menu's "1 Send", "8 Cancel").
const MapTarget* numbered_key(const TouchMap& m, char digit) {
    for (const MapTarget& t : m.targets) {
        if (t.kind != "button" || !t.enabled) continue;
        const std::size_t first = t.caption.find_first_not_of(' ');
        if (first != std::string::npos && t.caption[first] == digit) return &t;
    }
    return nullptr;
}

// The captions of the frame's keys, in reading order: what tells one page of keys from another.
std::string frame_keys(const TouchMap& m) {
    std::string keys;
    for (const MapTarget& t : m.targets)
        if (t.window == kFrameWindow && t.kind == "button") keys += t.caption + "|";
    return keys;
}

class CaptionFitOnX : public PelmoraOnDemoSite, public ::testing::WithParamInterface<QSize> {
  protected:
    CaptionFitOnX() { screen_size = GetParam(); }

    // The screen's picture kept, and no text on it cut.
    void expect_whole(const std::optional<TouchMap>& m, const std::string& screen) {
        keep_screenshot("pelmora_x_captions_" + std::to_string(screen_size.width()) + "_" + screen);
        ASSERT_TRUE(m) << screen << " did not come\n" << diagnostics();
        std::vector<std::string> cut;
        for (const MapTarget& t : m->targets) {
            if (t.kind != "cut") continue;
            cut.push_back(t.window + " " + std::to_string(t.id) + " at " + std::to_string(t.rect.x()) + "," +
                          std::to_string(t.rect.y()) + " " + std::to_string(t.rect.width()) + "x" +
                          std::to_string(t.rect.height()) + ": \"" + t.caption + "\"");
        }
        EXPECT_TRUE(cut.empty()) << "on " << screen << " at " << screen_size.width() << " x "
                                 << screen_size.height() << " cut:\n"
                                 << joined(cut);
    }

    // Touches the key of the caption once shown and waits for a map after the touch that `after`
    // holds for.
    std::optional<TouchMap> touch_then(const std::string& caption, const std::function<bool(const TouchMap&)>& after) {
        const auto before = driver->wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
        if (!before || !driver->touch(*before->key(caption))) return std::nullopt;
        return driver->wait_for_change(before->generation, after);
    }
    std::optional<TouchMap> type_then(const std::string& keys, const std::function<bool(const TouchMap&)>& shown) {
        if (!driver->type(keys)) return std::nullopt;
        return driver->wait_for(shown);
    }
    std::optional<TouchMap> enter_then(const std::function<bool(const TouchMap&)>& shown) {
        if (!driver->press_key("Return")) return std::nullopt;
        return driver->wait_for(shown);
    }
};

TEST_P(CaptionFitOnX, EveryScreenShowsItsTextsWhole) {
    // The sign-on dialog, and the key screen behind it.
    const auto dialog = start_to_sign_on();
    expect_whole(dialog, "sign_on_dialog");
    ASSERT_TRUE(dismiss_sign_on_dialog(*driver)) << diagnostics();
    expect_whole(driver->wait_for([](const TouchMap& m) { return sign_on_prompt_shown(m) && m.key("CLEAR"); }),
                 "sign_on");

    // A server's order prompt with its keypad, his item screen and each group page.
    ASSERT_TRUE(sign_on_dialog_again(*driver)) << diagnostics();
    const SaleScript server{"1001", "71", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, server)) << diagnostics();
    expect_whole(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Enter  Order #") && m.key("BACK") != nullptr;
    }),
                 "order_prompt");
    ASSERT_TRUE(open_order(*driver, server)) << diagnostics();
    auto page = driver->wait_for([](const TouchMap& m) { return m.key("CLASSIC") != nullptr; });
    expect_whole(page, "items");
    ASSERT_TRUE(page) << diagnostics();
    for (const char* group : {"&Pizza", "&Salads", "&Sides", "&Drinks", "&Dessert", "&Burgers"}) {
        const std::string before = frame_keys(*page);
        page = touch_then(group, [&](const TouchMap& m) { return frame_keys(m) != before; });
        expect_whole(page, std::string("group_") + (group + 1));
        ASSERT_TRUE(page) << diagnostics();
    }
    // The function keys, with the check empty: "8 Cancel" hands the order back.
    const auto functions = touch_then("Function", [](const TouchMap& m) { return numbered_key(m, '8') != nullptr; });
    expect_whole(functions, "function_keys");
    ASSERT_TRUE(functions) << diagnostics();
    ASSERT_TRUE(driver->touch(*numbered_key(*functions, '8'))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();

    // The tender screen of an order with an item; CLEAR back to the order, which is sent.
    const SaleScript sale{"1001", "72", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    expect_whole(
        touch_then("TOTAL", [](const TouchMap& m) { return field_shows(m, "Balance Due") && m.key("CASH"); }),
        "tender");
    ASSERT_TRUE(touch_then("CLEAR", [](const TouchMap& m) { return field_shows(m, "Item Entry"); }))
        << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();

    // The manager's order prompt, his menu and the employee editor with an employee loaded.
    const SaleScript manager{"9999", "73", {}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    expect_whole(driver->wait_for([](const TouchMap& m) {
        return m.key("Options~#1") != nullptr && field_shows(m, "Enter  Order #");
    }),
                 "manager_prompt");
    expect_whole(
        touch_then("Options~#1", [](const TouchMap& m) { return m.button("Edit Employee Rcs") != nullptr; }),
        "manager_menu");
    ASSERT_TRUE(driver->touch_button("Edit Employee Rcs")) << diagnostics();
    const auto editor = driver->wait_for([](const TouchMap& m) {
        return m.button("Accept Changes") && m.row("1002") && !m.shows_window("Function CONTROL Dialog");
    });
    expect_whole(editor, "employee_editor");
    ASSERT_TRUE(editor) << diagnostics();
    ASSERT_TRUE(driver->touch(*editor->row("1002"))) << diagnostics();
    const auto employee = driver->wait_for([](const TouchMap& m) { return m.edit_shows(1548, "1002"); });
    expect_whole(employee, "employee_1002");
    ASSERT_TRUE(employee) << diagnostics();
    ASSERT_TRUE(driver->touch(*employee->button("Exit"))) << diagnostics();

    // The reports list; CLEAR leaves it.
    expect_whole(touch_then("Reports", [](const TouchMap& m) { return prompt_has(m, "ENTER or SELECT Report"); }),
                 "reports");
    const auto left = touch_then("CLEAR", [](const TouchMap& m) {
        return waits_for_sign_on(m) || (field_shows(m, "Enter  Order #") && m.key("Mgr~Edits") != nullptr);
    });
    ASSERT_TRUE(left) << diagnostics();
    if (waits_for_sign_on(*left)) {
        ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    }

    // The back office: its menu, the closed-order recall's filters and the time clock.
    expect_whole(touch_then("Mgr~Edits", back_office_menu_shown), "back_office");
    ASSERT_TRUE(driver->type("6")) << diagnostics();
    ASSERT_TRUE(enter_then([](const TouchMap& m) { return prompt_has(m, "ENTER Days PREVIOUS"); })) << diagnostics();
    expect_whole(type_then("0", [](const TouchMap& m) { return list_has(m, " 000000 999999"); }), "recall_filters");
    ASSERT_TRUE(touch_then("CLEAR", [](const TouchMap& m) { return prompt_has(m, "ENTER Order Trans #"); }))
        << diagnostics();
    ASSERT_TRUE(touch_then("CLEAR", back_office_menu_shown)) << diagnostics();
    ASSERT_TRUE(type_then("11", [](const TouchMap& m) { return prompt_has(m, "Enter Employee Card#"); }))
        << diagnostics();
    expect_whole(type_then("1001", [](const TouchMap& m) { return prompt_has(m, "Enter TIME OUT"); }),
                 "time_clock");
    ASSERT_TRUE(touch_then("CLEAR", back_office_menu_shown)) << diagnostics();
    // The employee form's long name on the on-screen keyboard; the keyboard's CLEAR leaves it.
    ASSERT_TRUE(driver->type("5")) << diagnostics();
    ASSERT_TRUE(enter_then([](const TouchMap& m) { return prompt_has(m, "Enter Employee Card#"); }))
        << diagnostics();
    const auto keyboard = type_then("1002", [](const TouchMap& m) {
        return field_shows(m, "Employee LONG NAME") && m.button_with_id(kKeyboardClear) != nullptr;
    });
    expect_whole(keyboard, "keyboard");
    ASSERT_TRUE(keyboard && driver->touch(*keyboard->button_with_id(kKeyboardClear))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(back_office_menu_shown)) << diagnostics();
    ASSERT_TRUE(enter_then(sign_on_dialog_shown)) << diagnostics();

    // The manager's function keys.
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    expect_whole(touch_then("Function", [](const TouchMap& m) { return numbered_key(m, '2') != nullptr; }),
                 "manager_function_keys");
}

// The manager's menu on terminal 4, every help topic of its tree read whole: the tree is walked
// from its top to "Next Process" by touches of its scroll bar's down arrow, each page checked. A
// long topic that goes on onto a second line of its row is still one row: a double touch on it
// opens its help page (the demo site has none: "Information file not available", then the empty
// viewer, which Cancel closes). Pictures: pelmora_x_captions_WIDTH_help_tree_*.png.
TEST_P(CaptionFitOnX, TheManagerMenusHelpTopicsReadWholeAndOpenByTouch) {
    constexpr char kMenu[] = "Function CONTROL Dialog";
    constexpr int kHelpTree = 1420;
    constexpr char kLongTopic[] = "Review  LOCAL Orders Closed on this terminal";
    constexpr char kLastTopic[] = "Next Process";
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, "9999")) << diagnostics();
    auto topic = [](const TouchMap& m, const std::string& caption) -> const MapTarget* {
        for (const MapTarget& t : m.targets)
            if (t.kind == "row" && t.id == kHelpTree && t.caption == caption) return &t;
        return nullptr;
    };
    auto menu = touch_then("Options~#1", [&](const TouchMap& m) {
        return m.shows_window(kMenu) && m.control(kHelpTree) != nullptr && topic(m, kLongTopic) != nullptr;
    });
    expect_whole(menu, "help_tree_top");
    ASSERT_TRUE(menu) << diagnostics();

    // A double touch on the long topic opens its page.
    const QPoint at = topic(*menu, kLongTopic)->rect.center();
    ASSERT_EQ(x.xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "--repeat", "2",
                         "--delay", "80", "1"})
                  .first,
              0);
    const auto missing =
        driver->wait_for([](const TouchMap& m) { return field_shows(m, "Information file not available"); });
    keep_screenshot("pelmora_x_captions_" + std::to_string(screen_size.width()) + "_help_tree_page");
    ASSERT_TRUE(missing) << diagnostics();
    ASSERT_TRUE(driver->touch_button("OK")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.button("Cancel", "Help") != nullptr; }))
        << diagnostics();
    ASSERT_TRUE(driver->touch_button("Cancel", "Help")) << diagnostics();
    menu = driver->wait_for([&](const TouchMap& m) { return !m.shows_window("Help") && topic(m, kLongTopic); });
    ASSERT_TRUE(menu) << diagnostics();

    // Down the tree a row a touch of the scroll bar's down arrow (the bottom of the bar, as wide
    // as the bar, at the tree's right) until its last topic shows whole: a row the tree's edge
    // cuts is listed as the part that shows, lower than the rows that show whole.
    auto last_shown_whole = [&](const TouchMap& m) {
        const MapTarget* last = topic(m, kLastTopic);
        if (!last) return false;
        for (const MapTarget& t : m.targets)
            if (t.kind == "row" && t.id == kHelpTree && t.rect.height() > last->rect.height()) return false;
        return true;
    };
    std::vector<std::string> seen;
    for (int page = 1; !last_shown_whole(*menu); ++page) {
        ASSERT_LT(page, 30) << "the tree's last topic never came\n" << diagnostics();
        std::string first;
        for (const MapTarget& t : menu->targets) {
            if (t.kind != "row" || t.id != kHelpTree) continue;
            if (first.empty()) first = t.caption;
            if (std::find(seen.begin(), seen.end(), t.caption) == seen.end()) seen.push_back(t.caption);
        }
        MapTarget arrow = *menu->control(kHelpTree);
        arrow.rect = QRect(arrow.rect.right() - 35, arrow.rect.bottom() - 35, 30, 30);
        ASSERT_TRUE(driver->touch(arrow)) << diagnostics();
        menu = driver->wait_for_change(menu->generation, [&](const TouchMap& m) {
            const MapTarget* row = nullptr;
            for (const MapTarget& t : m.targets)
                if (t.kind == "row" && t.id == kHelpTree && !row) row = &t;
            return row && row->caption != first;
        });
        expect_whole(menu, "help_tree_" + std::to_string(page));
        ASSERT_TRUE(menu) << diagnostics();
    }
    // Every group and topic passed on the way.
    for (const char* label : {"Reversals", "Reverse  A Charge Card transaction", "Closed ORDER",
                              "Re-Open LOCAL Orders Closed on this terminal", "T&A Manager Edits",
                              "T&A ALL Employee Schedules Edits", "Taxation", "No Tax / Tax All Buttons"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), label), seen.end()) << label;
}

// The table terminal's screens: the demo's dining room on the table map, the map in table edit
// with its number list, the open orders list of the order prompt's "Open~Order", and the split
// checks dialog of the order opened from it, with its keys of the checks, and the split checks
// line screen. Every step by touch.
TEST_P(CaptionFitOnX, TheTableTerminalsScreensShowTheirTextsWhole) {
    pelmora_terminal = "6";
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    auto sign_on_touched = [&] {
        if (!driver->wait_for(sign_on_dialog_shown)) return false;
        for (const char digit : std::string("1001"))
            if (!driver->touch_button(std::string(1, digit), kSignOnDialog)) return false;
        return driver->touch_button("OK", kSignOnDialog);
    };
    const auto floor_shown = [](const TouchMap& m) {
        return m.button("Section 1", kTableMap) != nullptr && m.button("Enable table edit", kTableMap) != nullptr;
    };
    ASSERT_TRUE(sign_on_touched()) << diagnostics();
    const auto floor = driver->wait_for(floor_shown);
    ASSERT_TRUE(floor) << diagnostics();

    // Table 5 (the map's key 3004) opens its order; CLASSIC, CHEESE and BACON rung and sent.
    const MapTarget* table5 = floor->control(3004);
    ASSERT_NE(table5, nullptr) << diagnostics();
    ASSERT_TRUE(driver->touch(*table5)) << diagnostics();
    const SaleScript sale{"1001", "000005", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return !m.shows_window(kTableMap) && field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr;
    })) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();

    // The map again, table 5 open; table edit, its number list.
    ASSERT_TRUE(sign_on_touched()) << diagnostics();
    const auto again = driver->wait_for(floor_shown);
    expect_whole(again, "table_map");
    ASSERT_TRUE(again) << diagnostics();
    ASSERT_TRUE(driver->touch(*again->button("Enable table edit", kTableMap))) << diagnostics();
    const auto editing = driver->wait_for([](const TouchMap& m) {
        for (const MapTarget& t : m.targets)
            if (t.kind == "row" && t.id == kTableNumberList) return true;
        return false;
    });
    expect_whole(editing, "table_map_edit");
    ASSERT_TRUE(editing) << diagnostics();
    ASSERT_TRUE(driver->touch(*editing->button("Exit", kTableMap))) << diagnostics();

    // The open orders list, its row of table 5's order touched and OK.
    const auto prompt = past_picture_banner(*driver, [](const TouchMap& m) {
        return !m.shows_window(kTableMap) && m.key("Open~Order") != nullptr;
    });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Open~Order"))) << diagnostics();
    const auto listed = driver->wait_for([](const TouchMap& m) {
        if (m.button("OK", kOpenOrders) == nullptr) return false;
        for (const MapTarget& t : m.targets)
            if (t.kind == "row" && t.caption.rfind("000005", 0) == 0) return true;
        return false;
    });
    expect_whole(listed, "open_orders");
    ASSERT_TRUE(listed) << diagnostics();
    for (const MapTarget& t : listed->targets) {
        if (t.kind == "row" && t.caption.rfind("000005", 0) == 0) {
            ASSERT_TRUE(driver->touch(t)) << diagnostics();
        }
    }
    ASSERT_TRUE(driver->touch(*listed->button("OK", kOpenOrders))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return !m.shows_window(kOpenOrders) && field_shows(m, "Item Entry") && order_list_lines(m).size() == 3;
    })) << diagnostics();

    // The split checks dialog of the item page's "*Spl": the order's lines on check 1; "Assign #
    // Of Checks" shows a key per check, "Ck 2" makes two checks.
    const auto split = touch_then("*Spl", [](const TouchMap& m) { return m.button("Assign # Of Checks") != nullptr; });
    expect_whole(split, "split_checks");
    ASSERT_TRUE(split) << diagnostics();
    ASSERT_TRUE(driver->touch(*split->button("Assign # Of Checks"))) << diagnostics();
    const auto choosing = driver->wait_for([](const TouchMap& m) { return m.button("Ck 9") != nullptr; });
    expect_whole(choosing, "split_checks_assign");
    ASSERT_TRUE(choosing) << diagnostics();
    ASSERT_TRUE(driver->touch(*choosing->button("Ck 2"))) << diagnostics();
    expect_whole(driver->wait_for([](const TouchMap& m) {
        return m.button("Ck 9") == nullptr && m.button("Ck 2") != nullptr;
    }),
                 "split_checks_two");
    // Ignore; the split checks line screen of Function's "3 Display" and its "SplitCheck": a row
    // per line and a key per check.
    ASSERT_TRUE(driver->touch_button("Ignore")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.button("Assign # Of Checks") == nullptr; }))
        << diagnostics();
    ASSERT_TRUE(touch_then("Function", [](const TouchMap& m) { return m.key("3 Display") != nullptr; }))
        << diagnostics();
    ASSERT_TRUE(touch_then("3 Display", [](const TouchMap& m) { return m.key("SplitCheck") != nullptr; }))
        << diagnostics();
    expect_whole(touch_then("SplitCheck",
                            [](const TouchMap& m) {
                                return field_shows(m, "Split Checks") && m.key("Ck # 2 set") != nullptr &&
                                       order_list_lines(m).size() >= 3;
                            }),
                 "split_line_screen");
}

INSTANTIATE_TEST_SUITE_P(Screens, CaptionFitOnX, ::testing::Values(QSize(800, 600), QSize(1024, 768)),
                         [](const ::testing::TestParamInfo<QSize>& i) {
                             return std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

}  // namespace
}  // namespace pos::xtest
