// Nothing a person needs is hidden on Pelmora's screen, at 800 x 600 and at 1024 x 768: the demo
// site's terminal 4 is taken through its sign-on screen, its order-number prompt with the numeric
// keypad up, and an order with three items rung, by typing and touching as a person does. At
// each step no key of the touch map lies over the order line list or a field of the top view,
// the frame fills the screen, every target lies on it, and the keypad's keys are touch keys.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr char kFrame[] = "PELMORA";
constexpr int kTopViewFields = 4;
constexpr int kKeyScreenEnter = 1009;
// The numeric keypad's shown keys: "1" to "9", "0", "00", Enter and BACK.
const std::set<int> kKeypadIds{1042, 1043, 1044, 1039, 1040, 7, 1036, 1037, 1038, 1045, 1046, 1050, 1309};
const std::set<std::string> kKeypadCaptions{"1", "2", "3", "4",  "5",     "6",    "7",
                                            "8", "9", "0", "00", "Enter", "BACK "};

// The top view's fields: the frame's display fields above the order line list.
std::vector<const MapTarget*> top_view_fields(const TouchMap& m) {
    std::vector<const MapTarget*> fields;
    const MapTarget* list = m.first("list");
    for (const MapTarget& t : m.targets) {
        if (t.window == kFrame && t.kind == "field" && list && t.rect.bottom() < list->rect.top())
            fields.push_back(&t);
    }
    return fields;
}

bool frame_up(const TouchMap& m) {
    return m.first("list") && static_cast<int>(top_view_fields(m).size()) == kTopViewFields;
}

bool sign_on_shown(const TouchMap& m) {
    return frame_up(m) && field_shows(m, "SIGN ON");
}

bool ok_box_shown(const TouchMap& m) {
    return m.button("OK") && !m.button("Cancel") && !m.shows_window(kFrame);
}

std::vector<const MapTarget*> keypad_keys(const TouchMap& m) {
    std::vector<const MapTarget*> keys;
    for (const MapTarget& t : m.targets) {
        if (t.window == kFrame && t.kind == "button" && kKeypadIds.count(t.id) &&
            kKeypadCaptions.count(t.caption))
            keys.push_back(&t);
    }
    return keys;
}

bool keypad_shown(const TouchMap& m) {
    return keypad_keys(m).size() == kKeypadIds.size();
}

class PelmoraLayoutTest : public PelmoraOnDemoSite, public ::testing::WithParamInterface<QSize> {
  protected:
    PelmoraLayoutTest() { screen_size = GetParam(); }

    std::string shot_name(const std::string& step) const {
        return "pelmora_x_layout_" + std::to_string(screen_size.width()) + "_" + step;
    }
    double scale() const { return screen_size.height() / 600.0; }

    // The sign-on screen as the operator finds it once the program has loaded, each OK box on the
    // way acknowledged with a touch.
    std::optional<TouchMap> sign_on_screen() {
        constexpr int kBoxesAtMost = 6;
        for (int box = 0; box < kBoxesAtMost; ++box) {
            auto m = driver->wait_for([](const TouchMap& x) { return sign_on_shown(x) || ok_box_shown(x); });
            if (!m || sign_on_shown(*m)) return m;
            if (!driver->touch(*m->button("OK"))) return std::nullopt;
            if (!driver->wait_for_change(m->generation, [](const TouchMap& x) { return !ok_box_shown(x); }))
                return std::nullopt;
        }
        return std::nullopt;
    }

    // What every step must show: the frame across the screen, its list and its four top-view
    // fields in sight, no key over any of them, every target on the screen and of a size.
    void expect_nothing_hidden(const TouchMap& m, const std::string& step) {
        SCOPED_TRACE(step + " at " + std::to_string(screen_size.width()) + " x " +
                     std::to_string(screen_size.height()));
        const QRect screen(QPoint(0, 0), screen_size);
        const MapTarget* list = m.first("list");
        ASSERT_NE(list, nullptr) << "the order line list is covered\n" << diagnostics();
        const std::vector<const MapTarget*> fields = top_view_fields(m);
        ASSERT_EQ(static_cast<int>(fields.size()), kTopViewFields) << "a top-view field is covered\n"
                                                                   << diagnostics();
        EXPECT_EQ(list->rect.width(), screen_size.width());
        int fields_right = 0;
        for (const MapTarget* f : fields) fields_right = std::max(fields_right, f->rect.right());
        EXPECT_GE(fields_right, screen_size.width() - static_cast<int>(16 * scale()))
            << "the top view stops short of the screen's right edge";
        for (const MapTarget& t : m.targets) {
            EXPECT_TRUE(screen.contains(t.rect))
                << t.kind << " " << t.id << " \"" << t.caption << "\" off the screen";
            EXPECT_GT(t.rect.width(), 0) << t.id;
            EXPECT_GT(t.rect.height(), 0) << t.id;
            if (t.kind != "button") continue;
            EXPECT_GE(std::min(t.rect.width(), t.rect.height()), 20) << t.id << " \"" << t.caption << "\"";
            EXPECT_FALSE(t.rect.intersects(list->rect))
                << "key " << t.id << " \"" << t.caption << "\" at " << t.rect.x() << "," << t.rect.y() << " "
                << t.rect.width() << "x" << t.rect.height() << " over the order line list";
            for (const MapTarget* f : fields) {
                EXPECT_FALSE(t.rect.intersects(f->rect))
                    << "key " << t.id << " \"" << t.caption << "\" over top-view field " << f->id;
            }
        }
    }
};

TEST_P(PelmoraLayoutTest, SignOnKeypadAndAnOrderOfThreeItemsHideNothing) {
    const SaleScript sale{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    start_pelmora();
    const auto signed_off = sign_on_screen();
    ASSERT_TRUE(signed_off) << diagnostics();
    keep_screenshot(shot_name("sign_on"));
    expect_nothing_hidden(*signed_off, "the sign-on screen");

    // The employee's code typed: the order number is asked for, with the numeric keypad up.
    ASSERT_TRUE(driver->type(sale.employee_code));
    const auto prompt = driver->wait_for(
        [](const TouchMap& m) { return frame_up(m) && field_shows(m, "Enter  Order #") && keypad_shown(m); });
    ASSERT_TRUE(prompt) << diagnostics();
    keep_screenshot(shot_name("keypad"));
    expect_nothing_hidden(*prompt, "the order-number prompt with the keypad");
    const int least = static_cast<int>(50 * scale());
    for (const MapTarget* k : keypad_keys(*prompt)) {
        EXPECT_GE(k->rect.width(), least) << "keypad key \"" << k->caption << "\"";
        EXPECT_GE(k->rect.height(), least) << "keypad key \"" << k->caption << "\"";
    }

    // The order number typed and Enter touched; three items rung.
    ASSERT_TRUE(driver->type(sale.order_number));
    const auto typed = driver->wait_for([&](const TouchMap& m) {
        return field_shows(m, sale.order_number + "????") && m.button_with_id(kKeyScreenEnter);
    });
    ASSERT_TRUE(typed) << diagnostics();
    ASSERT_TRUE(driver->touch(*typed->button_with_id(kKeyScreenEnter)));
    ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) {
        return field_shows(m, "Item Entry") && m.key(sale.items.front()) != nullptr;
    })) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    const auto rung =
        driver->wait_for([](const TouchMap& m) { return frame_up(m) && order_list_lines(m).size() >= 3; });
    ASSERT_TRUE(rung) << diagnostics();
    keep_screenshot(shot_name("three_items"));
    expect_nothing_hidden(*rung, "the order with three items");
    // The preset keys are there to be touched, each of a touch key's size.
    for (const char* item : {"CLASSIC", "CHEESE", "BACON", "DOUBLE", "CHICKEN"}) {
        const MapTarget* k = rung->key(item);
        ASSERT_NE(k, nullptr) << item << " is not on the screen\n" << diagnostics();
        EXPECT_GE(std::min(k->rect.width(), k->rect.height()), least) << item;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, PelmoraLayoutTest, ::testing::Values(QSize(800, 600), QSize(1024, 768)),
                         [](const ::testing::TestParamInfo<QSize>& i) {
                             return std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

}  // namespace
}  // namespace pos::xtest
