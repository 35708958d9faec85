// The preset grid on the demo site as a person uses it, at 800 x 600 and at 1024 x 768: signed on
// by the first listed server's SIGN ON (1001 SMITH JOHN), the order number touched on the keypad,
// then items and group keys touched. At each step the grid stands tall at the screen's right with
// its keys of a touch key's size, each page's keys in the same places, and the order line list
// narrowed beside it: no key over the list, a field of the top view or another key, and room in
// the list for a line's name, quantity, price and code.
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

constexpr char kFrame[] = "PELMORA";
constexpr int kKeypadEnter = 1050;  // the numeric keypad's Enter (the key screen's is 1009)
constexpr int kTopViewFields = 4;
// The list's font is 9 pixels a character; an item line's code ends at its 38th character, and
// the list keeps its 40-pixel scroll bar and a few pixels of margin beside it.
constexpr int kListCharWidth = 9;
constexpr int kLineThroughCode = 38;
constexpr int kScrollBar = 40;
constexpr int kListMargin = 4;
// Terminal 4's page: the ten burgers in its first two lines, the six group keys in its last two.
const std::vector<std::string> kBurgersPage{"CLASSIC",  "CHEESE", "BACON",   "DOUBLE",  "CHICKEN",  "VEGGIE",
                                            "MUSHROOM", "BBQ",    "FISH",    "KIDS",    "&Burgers", "&Pizza",
                                            "&Salads",  "&Sides", "&Drinks", "&Dessert"};

class PresetGridOnX : public PelmoraOnDemoSite, public ::testing::WithParamInterface<QSize> {
  protected:
    PresetGridOnX() { screen_size = GetParam(); }

    std::string shot_name(const std::string& step) const {
        return "pelmora_x_grid_" + std::to_string(screen_size.width()) + "_" + step;
    }
    // Against 800 x 600.
    int scaled_down(int pixels) const { return pixels * screen_size.height() / 600; }
    int scaled_across(int pixels) const { return pixels * screen_size.width() / 800; }

    // The sign-on dialog once the program has loaded, each OK box on the way touched.
    bool sign_on_dialog_after_load() {
        constexpr int kBoxesAtMost = 6;
        for (int box = 0; box < kBoxesAtMost; ++box) {
            const auto m = driver->wait_for(
                [](const TouchMap& x) {
                    return sign_on_dialog_shown(x) ||
                           (x.button("OK") && !x.button("Cancel") && !x.shows_window(kFrame));
                },
                kLoadLimitMs);
            if (!m) return false;
            if (sign_on_dialog_shown(*m)) return true;
            if (!driver->touch(*m->button("OK"))) return false;
            if (!driver->wait_for_change(
                    m->generation, [](const TouchMap& x) { return !x.button("OK") || x.button("Cancel"); }))
                return false;
        }
        return false;
    }

    // SIGN ON on the first row of the dialog's list, the demo's 1001 SMITH JOHN; true once the
    // top view shows him asked for the order number.
    bool sign_on_first_listed() {
        const auto dialog = driver->wait_for(sign_on_dialog_shown);
        if (!dialog) return false;
        const MapTarget* first = nullptr;
        for (const MapTarget& t : dialog->targets) {
            if (t.window == kSignOnDialog && t.caption == "SIGN ON" &&
                (!first || t.rect.top() < first->rect.top()))
                first = &t;
        }
        return first && driver->touch(*first) && past_picture_banner(*driver, [](const TouchMap& m) {
            return field_shows(m, "Enter  Order #") && field_shows(m, "1001 SMITH");
        });
    }

    // The order number touched on the keypad, then its Enter; the map once the burgers page is up.
    std::optional<TouchMap> open_order_by_keypad(const std::string& number) {
        std::string shown;
        for (char digit : number) {
            if (!driver->touch_button(std::string(1, digit), kFrame)) return std::nullopt;
            shown += digit;
            const std::string prompt = shown + std::string(6 - shown.size(), '?');
            if (!driver->wait_for([&](const TouchMap& m) { return field_shows(m, prompt); }))
                return std::nullopt;
        }
        const auto pad =
            driver->wait_for([](const TouchMap& m) { return m.button_with_id(kKeypadEnter) != nullptr; });
        if (!pad || !driver->touch(*pad->button_with_id(kKeypadEnter))) return std::nullopt;
        return driver->wait_for([](const TouchMap& m) {
            return field_shows(m, "Item Entry") && m.key("CLASSIC") && m.key("&Dessert");
        });
    }

    // A key touched; the map once `done` holds for it.
    std::optional<TouchMap> touch_key(const std::string& key,
                                      const std::function<bool(const TouchMap&)>& done) {
        const auto before = driver->wait_for([&](const TouchMap& m) { return m.key(key) != nullptr; });
        if (!before || !driver->touch(*before->key(key))) return std::nullopt;
        return driver->wait_for_change(before->generation, done);
    }

    // The step's screen: the grid's keys (the shown page, by caption) tall at the screen's right
    // and of a touch key's size, the list beside them with room for a line's first columns, and no
    // key over the list, a top-view field or another key.
    void expect_grid_beside_the_list(const TouchMap& m, const std::vector<std::string>& page,
                                     const std::string& step) {
        SCOPED_TRACE(step + " at " + std::to_string(screen_size.width()) + " x " +
                     std::to_string(screen_size.height()));
        const MapTarget* list = m.first("list");
        ASSERT_NE(list, nullptr) << "the order line list is covered\n" << diagnostics();
        std::vector<const MapTarget*> fields;
        for (const MapTarget& t : m.targets) {
            if (t.window == kFrame && t.kind == "field" && t.rect.bottom() < list->rect.top())
                fields.push_back(&t);
        }
        ASSERT_EQ(static_cast<int>(fields.size()), kTopViewFields) << "a top-view field is covered\n"
                                                                   << diagnostics();
        const QRect screen(QPoint(0, 0), screen_size);
        int grid_left = screen_size.width();
        for (const std::string& caption : page) {
            const MapTarget* k = m.key(caption);
            ASSERT_NE(k, nullptr) << caption << " is not on the screen\n" << diagnostics();
            EXPECT_GE(k->rect.height(), scaled_down(40)) << caption;
            EXPECT_GE(k->rect.width(), scaled_across(70)) << caption;
            EXPECT_TRUE(screen.contains(k->rect)) << caption;
            // Beside the list, not under the top view.
            EXPECT_GE(k->rect.top(), list->rect.top()) << caption;
            grid_left = std::min(grid_left, k->rect.left());
        }
        // The list ends left of the grid and keeps room for the name, the quantity, the price
        // and the code.
        EXPECT_LT(list->rect.right(), grid_left);
        EXPECT_GE(list->rect.width(), kLineThroughCode * kListCharWidth + kScrollBar + kListMargin);
        std::vector<const MapTarget*> keys;
        for (const MapTarget& t : m.targets) {
            if (t.window != kFrame || t.kind != "button") continue;
            EXPECT_FALSE(t.rect.intersects(list->rect))
                << "key " << t.id << " \"" << t.caption << "\" over the order line list";
            for (const MapTarget* f : fields) {
                EXPECT_FALSE(t.rect.intersects(f->rect))
                    << "key " << t.id << " \"" << t.caption << "\" over top-view field " << f->id;
            }
            for (const MapTarget* other : keys) {
                EXPECT_FALSE(t.rect.intersects(other->rect))
                    << "key \"" << t.caption << "\" over key \"" << other->caption << "\"";
            }
            keys.push_back(&t);
        }
    }
};

TEST_P(PresetGridOnX, TheGridStandsBesideTheListAndKeepsItsKeysPlacesFromPageToPage) {
    start_pelmora();
    ASSERT_TRUE(sign_on_dialog_after_load()) << diagnostics();
    ASSERT_TRUE(sign_on_first_listed()) << diagnostics();
    const auto burgers = open_order_by_keypad("12");
    ASSERT_TRUE(burgers) << diagnostics();
    keep_screenshot(shot_name("burgers"));
    expect_grid_beside_the_list(*burgers, kBurgersPage, "the burgers page");
    // The fifth column of keys reaches the screen's right edge.
    EXPECT_GE(burgers->key("CHICKEN")->rect.right(), screen_size.width() - 4);

    // Two burgers rung; the pizza page by its group key, with its first pizza where CLASSIC was
    // and the group keys where they were; a pizza rung; back to the burgers.
    auto lines_past = [](std::size_t n) {
        return [n](const TouchMap& m) { return order_list_lines(m).size() > n; };
    };
    ASSERT_TRUE(touch_key("CLASSIC", lines_past(0))) << diagnostics();
    ASSERT_TRUE(touch_key("MUSHROOM", lines_past(1))) << diagnostics();
    const auto pizza = touch_key("&Pizza", [](const TouchMap& m) { return m.key("MARGHER") != nullptr; });
    ASSERT_TRUE(pizza) << diagnostics();
    keep_screenshot(shot_name("pizza"));
    expect_grid_beside_the_list(*pizza, {"MARGHER", "&Burgers", "&Pizza", "&Dessert"}, "the pizza page");
    EXPECT_EQ(pizza->key("MARGHER")->rect, burgers->key("CLASSIC")->rect);
    for (const char* group : {"&Burgers", "&Pizza", "&Salads", "&Sides", "&Drinks", "&Dessert"}) {
        ASSERT_NE(pizza->key(group), nullptr) << group;
        EXPECT_EQ(pizza->key(group)->rect, burgers->key(group)->rect) << group;
    }
    const auto rung = touch_key("MARGHER", lines_past(2));
    ASSERT_TRUE(rung) << diagnostics();
    const std::vector<std::string> lines = order_list_lines(*rung);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string code : {"11001", "11007", "21001"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) {
                                    return l.find(code) != std::string::npos &&
                                           l.find(code) + code.size() <= kLineThroughCode;
                                }))
            << code << " in the first columns of a line";
    }
    const auto back = touch_key("&Burgers", [](const TouchMap& m) { return m.key("CLASSIC") != nullptr; });
    ASSERT_TRUE(back) << diagnostics();
    keep_screenshot(shot_name("three_items"));
    expect_grid_beside_the_list(*back, kBurgersPage, "back on the burgers page with three items");
    EXPECT_EQ(back->key("CLASSIC")->rect, burgers->key("CLASSIC")->rect);
}

INSTANTIATE_TEST_SUITE_P(Screens, PresetGridOnX, ::testing::Values(QSize(800, 600), QSize(1024, 768)),
                         [](const ::testing::TestParamInfo<QSize>& i) {
                             return std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

}  // namespace
}  // namespace pos::xtest
