// The manager's employee editor on terminal 4 of the demo site, on the real Pelmora under an X
// server of its own: manager 9999 signs on, "Options #1" at the order number opens the manager's
// menu and its "Edit Employee Rcs" the editor, whose list comes from the file server's
// accountability report. Touching 1002's row shows its record; touching Training Mode turns it
// on, and Accept Changes writes '9' at byte 61 of "191002            0002" while the sign-on
// list mark '2' at byte 59 stays. A short name is typed by touch on the dialog's keyboard, and the
// keys, up over the editor, leave its buttons to be touched at both screen sizes.
// Pictures of the screen are kept as pelmora_x_manager_employees_*.png.
#include <gtest/gtest.h>

#include <QRect>
#include <string>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

// Signed on as the manager at the order number prompt: the employee editor opened by touch from
// the manager's menu, 1002's record chosen and its short name field (1465) touched.
bool touch_short_name_of_1002(TouchDriver& d) {
    if (!sign_on_by_touch(d, "9999") || !touch_key(d, "Options~#1")) return false;
    const auto menu = d.wait_for([](const TouchMap& m) { return m.button("Edit Employee Rcs") != nullptr; });
    if (!menu || !d.touch(*menu->button("Edit Employee Rcs"))) return false;
    const auto editor = d.wait_for([](const TouchMap& m) {
        return m.button("Accept Changes") && m.row("1002") && !m.shows_window("Function CONTROL Dialog");
    });
    if (!editor || !d.touch(*editor->row("1002"))) return false;
    const auto shown = d.wait_for([](const TouchMap& m) { return m.edit_shows(1548, "1002"); });
    return shown && d.touch(*shown->edit_with_id(1465));
}

class ManagerEmployeesOnX : public SharedDemoSite {
  public:
    // The short name case stores a new name: a site of its own.
    static void SetUpTestSuite() { share_site({"AShortNameIsTypedOnTheDialogsKeyboardByTouch"}); }
};

TEST_F(ManagerEmployeesOnX, TrainingModeTurnedOnForOneEmployeeKeepsTheSignOnListMark) {
    const std::string key = "191002            0002";
    const std::string before = stored_record(key);
    ASSERT_EQ(before.size(), 256u) << diagnostics();
    ASSERT_EQ(before[59], '2');
    ASSERT_NE(before[61], '9');

    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const SaleScript manager{"9999", "61", {}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto prompt = driver->wait_for([](const TouchMap& m) { return m.key("Options~#1") != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Options~#1"))) << diagnostics();
    const auto menu =
        driver->wait_for([](const TouchMap& m) { return m.button("Edit Employee Rcs") != nullptr; });
    ASSERT_TRUE(menu && driver->touch(*menu->button("Edit Employee Rcs"))) << diagnostics();

    const auto editor = driver->wait_for([](const TouchMap& m) {
        return m.button("Accept Changes") && m.row("1002") && !m.shows_window("Function CONTROL Dialog");
    });
    keep_screenshot("pelmora_x_manager_employees_list");
    ASSERT_TRUE(editor && driver->touch(*editor->row("1002"))) << diagnostics();
    const auto shown = driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(1548, "1002") && m.edit_shows(1577, "No ") && m.edit_shows(1553, "****");
    });
    keep_screenshot("pelmora_x_manager_employees_1002");
    ASSERT_TRUE(shown && driver->touch(*shown->edit_with_id(1577))) << diagnostics();
    const auto toggled = driver->wait_for([](const TouchMap& m) { return m.edit_shows(1577, "Yes"); });
    keep_screenshot("pelmora_x_manager_employees_training_on");
    ASSERT_TRUE(toggled && driver->touch(*toggled->button("Accept Changes"))) << diagnostics();
    const auto cleared = driver->wait_for([](const TouchMap& m) { return m.edit_shows(1548, "    "); });
    keep_screenshot("pelmora_x_manager_employees_accepted");
    ASSERT_TRUE(cleared) << diagnostics();

    const std::string after = stored_record(key);
    ASSERT_EQ(after.size(), 256u) << diagnostics();
    EXPECT_EQ(after[61], '9');
    EXPECT_EQ(after[59], '2');
    EXPECT_EQ(after[62], before[62]);
    EXPECT_EQ(after.substr(0, 61), before.substr(0, 61));
    EXPECT_EQ(after.substr(62), before.substr(62));

    ASSERT_TRUE(driver->touch(*cleared->button("Exit"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.button("Accept Changes") == nullptr; }))
        << diagnostics();
}

// The short name of 1002 typed on the dialog's keyboard by touch alone (the manager signed on with
// the dialog's digit pad): the field touched brings the keyboard up, its old name rubbed out with
// "<=", MARYJ touched key by key, the keys clear of the field; Accept Changes, touched while they
// show, stores the name in the sales record's short name (bytes 46-57, blank padded).
TEST_F(ManagerEmployeesOnX, AShortNameIsTypedOnTheDialogsKeyboardByTouch) {
    constexpr int kShortNameId = 1465;
    constexpr char kKeys[] = "Keys";
    const std::string key = "191002            0002";
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(touch_short_name_of_1002(*driver)) << diagnostics();
    // Rubbed out a character at a time.
    for (int i = 0;; ++i) {
        ASSERT_LT(i, 20) << diagnostics();
        const auto m = driver->wait_for([&](const TouchMap& t) { return t.button("<=", kKeys) != nullptr; });
        ASSERT_TRUE(m) << diagnostics();
        if (m->edit_shows(kShortNameId, "")) break;
        ASSERT_TRUE(driver->touch(*m->button("<=", kKeys))) << diagnostics();
        ASSERT_TRUE(driver->wait_for_change(m->generation, [](const TouchMap&) { return true; })) << diagnostics();
    }
    for (const char* letter : {"M", "A", "R", "Y", "J"}) {
        const auto m = driver->wait_for([&](const TouchMap& t) { return t.button(letter, kKeys) != nullptr; });
        ASSERT_TRUE(m && driver->touch(*m->button(letter, kKeys))) << diagnostics();
    }
    const auto typed = driver->wait_for([&](const TouchMap& m) { return m.edit_shows(kShortNameId, "MARYJ"); });
    keep_screenshot("pelmora_x_manager_employees_short_name");
    ASSERT_TRUE(typed) << diagnostics();
    QRect keys;
    for (const MapTarget& t : typed->targets)
        if (t.window == kKeys) keys |= t.rect;
    EXPECT_FALSE(typed->edit_with_id(kShortNameId)->rect.intersects(keys)) << diagnostics();
    // The editor fills the screen, yet the keys leave its buttons free: Accept Changes is touched
    // with the keys still up.
    const MapTarget* accept = typed->button("Accept Changes");
    ASSERT_TRUE(accept) << "the keys hide Accept Changes\n" << diagnostics();
    EXPECT_FALSE(accept->rect.intersects(keys));
    ASSERT_TRUE(driver->touch(*accept)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.edit_shows(1548, "    "); })) << diagnostics();
    const std::string after = stored_record(key);
    ASSERT_EQ(after.size(), 256u) << diagnostics();
    EXPECT_EQ(after.substr(46, 12), "MARYJ       ");
}

// The editor's keys at either screen size: the short name touched brings the keyboard up, the
// tax override the digit pad; each time the keys stand clear of the field and of every button
// of the editor (the keyboard, as wide as the editor, over its other fields: its Close puts it
// away), and Exit is touched straight away with the digit pad up. Exit leaves without
// saving, as the editor always has: the typed name is not stored.
class EmployeeEditorKeysOnX : public PelmoraOnDemoSite, public ::testing::WithParamInterface<QSize> {
  public:
    EmployeeEditorKeysOnX() { screen_size = GetParam(); }

  protected:
    std::string shot(const std::string& step) const {
        return "pelmora_x_manager_employees_" + std::to_string(screen_size.width()) + "_" + step;
    }
};

// What of the editor the keys hide: its buttons (each must be in the map: one under the keys'
// window is left out of it) and the field typed into.
std::string hidden_by_keys(const TouchMap& m, int typed) {
    QRect keys;
    for (const MapTarget& t : m.targets)
        if (t.window == "Keys") keys |= t.rect;
    std::string hidden;
    for (const char* caption :
         {"Time and Attendance", "Add Employee", "Delete Employee", "Accept Changes", "Exit"}) {
        const MapTarget* b = m.button(caption);
        if (!b || b->rect.intersects(keys)) hidden += std::string("[") + caption + "]";
    }
    const MapTarget* field = m.edit_with_id(typed);
    if (!field || field->rect.intersects(keys)) hidden += "[field " + std::to_string(typed) + "]";
    return hidden;
}

TEST_P(EmployeeEditorKeysOnX, ExitIsTouchedWhileTheKeysShow) {
    constexpr int kShortNameId = 1465;
    constexpr int kTaxOverrideId = 1582;
    constexpr char kKeys[] = "Keys";
    const std::string key = "191002            0002";
    const std::string before = stored_record(key);
    ASSERT_EQ(before.size(), 256u) << diagnostics();

    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(touch_short_name_of_1002(*driver)) << diagnostics();
    for (const char* letter : {"<=", "Z"}) {
        const auto m = driver->wait_for([&](const TouchMap& t) { return t.button(letter, kKeys) != nullptr; });
        ASSERT_TRUE(m && driver->touch(*m->button(letter, kKeys))) << diagnostics();
    }
    const auto named = driver->wait_for([&](const TouchMap& m) {
        const MapTarget* e = m.edit_with_id(kShortNameId);
        return e && !e->caption.empty() && e->caption.back() == 'Z' && m.button("Q", kKeys);
    });
    keep_screenshot(shot("keyboard_up"));
    ASSERT_TRUE(named) << diagnostics();
    EXPECT_EQ(hidden_by_keys(*named, kShortNameId), "") << diagnostics();

    // The keyboard stands over the editor's other fields: Close puts it away for the next one.
    ASSERT_TRUE(driver->touch(*named->button("Close", kKeys))) << diagnostics();
    const auto closed = driver->wait_for([&](const TouchMap& m) {
        return !m.shows_window(kKeys) && m.edit_with_id(kTaxOverrideId) != nullptr;
    });
    ASSERT_TRUE(closed && driver->touch(*closed->edit_with_id(kTaxOverrideId))) << diagnostics();
    const auto pad = driver->wait_for([&](const TouchMap& m) {
        return m.button("<<--", kKeys) != nullptr && m.button("Q", kKeys) == nullptr;
    });
    ASSERT_TRUE(pad) << diagnostics();
    for (const char* digit : {"<<--", "7"}) {
        const auto m = driver->wait_for([&](const TouchMap& t) { return t.button(digit, kKeys) != nullptr; });
        ASSERT_TRUE(m && driver->touch(*m->button(digit, kKeys))) << diagnostics();
    }
    const auto typed = driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(kTaxOverrideId, "7") && m.button("<<--", "Keys") != nullptr;
    });
    keep_screenshot(shot("digit_pad_up"));
    ASSERT_TRUE(typed) << diagnostics();
    EXPECT_EQ(hidden_by_keys(*typed, kTaxOverrideId), "") << diagnostics();

    const MapTarget* exit = typed->button("Exit");
    ASSERT_TRUE(exit) << diagnostics();
    ASSERT_TRUE(driver->touch(*exit)) << diagnostics();
    const auto left = driver->wait_for([](const TouchMap& m) {
        return m.button("Accept Changes") == nullptr && !m.shows_window("Keys") && m.key("Options~#1") != nullptr;
    });
    keep_screenshot(shot("exited"));
    ASSERT_TRUE(left) << diagnostics();
    EXPECT_EQ(stored_record(key), before) << "Exit stores nothing";
}

INSTANTIATE_TEST_SUITE_P(Screens, EmployeeEditorKeysOnX, ::testing::Values(QSize(800, 600), QSize(1024, 768)),
                         [](const ::testing::TestParamInfo<QSize>& p) {
                             return std::to_string(p.param.width()) + "x" + std::to_string(p.param.height());
                         });

}  // namespace
}  // namespace pos::xtest
