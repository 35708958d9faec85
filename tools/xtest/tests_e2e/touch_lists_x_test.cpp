// Lists and the floor plan by touch alone (no key typed), on the real Pelmora under an X server of
// its own, on the demo site as it is laid out.
// - Terminal 6, the table terminal: the server signs on with the dialog's digit pad and the map
//   shows the demo's dining room with its tables, each as tall as a key and none over another;
//   table 5 touched opens its order, CLASSIC is rung and sent, and at the next sign-on table 5 is
//   green (open). "Enable table edit": the number list's rows are as tall as a key, its scroll
//   bar's arrow brings table 20 into view, table 20 is chosen and a touch on the floor places it
//   there. Exit leaves the server at the order number prompt; the open orders key lists his order
//   in rows as tall as a key, and the row touched and OK opens it.
// - Terminal 4 (its order lists on): Delivery at the order number prompt asks the customer's
//   telephone number on the keypad, and the delivery customer dialog opens for that customer.
// Pictures are kept as pelmora_x_touch_lists_*.png.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {
namespace touch_lists_on_x {

constexpr char kMap[] = "Table Map";
constexpr char kOpenOrders[] = "List OPEN Orders by Server";
constexpr char kDeliveryHistory[] = "Delivery History";
constexpr int kNumberList = 1218;
constexpr int kOpenOrderList = 1303;
// A key of the 800 x 600 screen is about 40 pixels high: a row a finger picks is no lower.
constexpr int kFingerHigh = 40;
// The demo's dining room: two-tops 1-4, four-tops 5-9, seats 21-23 at the bar.
const std::vector<int> kDemoTables = {1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 22, 23};
// The numeric keypad's Enter (the key screen has an "Enter" of its own).
constexpr int kPadEnter = 1050;
const QColor kGreen(0, 200, 0);

// Table n of the first page: control id 3000 + n - 1.
const MapTarget* table_key(const TouchMap& m, int table) {
    for (const MapTarget& t : m.targets)
        if (t.window == kMap && t.kind == "button" && t.id == 3000 + table - 1) return &t;
    return nullptr;
}

bool demo_floor_shown(const TouchMap& m) {
    if (m.button("Section 1", kMap) == nullptr) return false;
    for (int table : kDemoTables)
        if (!table_key(m, table)) return false;
    return true;
}

std::vector<const MapTarget*> rows_of(const TouchMap& m, int list) {
    std::vector<const MapTarget*> rows;
    for (const MapTarget& t : m.targets)
        if (t.kind == "row" && t.id == list) rows.push_back(&t);
    return rows;
}

const MapTarget* row_of(const TouchMap& m, int list, const std::string& first) {
    for (const MapTarget* t : rows_of(m, list))
        if (t->caption.substr(0, t->caption.find(" | ")) == first) return t;
    return nullptr;
}

const MapTarget* list_of(const TouchMap& m, int id) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "list" && t.id == id) return &t;
    return nullptr;
}

int pixels_of(const QImage& shot, const QRect& r, QColor colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (shot.pixelColor(x, y) == colour) ++n;
    return n;
}

}  // namespace touch_lists_on_x

using namespace touch_lists_on_x;

class TouchListsOnX : public PelmoraOnDemoSite {
  protected:
    // The sign-on dialog's digit pad and OK, the dialog waited for first (what follows is the
    // caller's to wait for: the order number prompt, or the map over it).
    bool sign_on_touched(const std::string& code) {
        if (!driver->wait_for(sign_on_dialog_shown)) return false;
        for (char digit : code)
            if (!driver->touch_button(std::string(1, digit), kSignOnDialog)) return false;
        return driver->touch_button("OK", kSignOnDialog);
    }
    bool touch_key(const std::string& caption) {
        const auto screen = past_picture_banner(*driver, [&](const TouchMap& m) { return m.key(caption) != nullptr; });
        return screen && driver->touch(*screen->key(caption));
    }
    bool touch_keypad(const std::string& digits) {
        for (char digit : digits) {
            const std::string caption(1, digit);
            const auto pad = driver->wait_for([&](const TouchMap& m) {
                return m.button_with_id(kPadEnter) != nullptr && m.button(caption, kFrameWindow) != nullptr;
            });
            if (!pad || !driver->touch(*pad->button(caption, kFrameWindow))) return false;
        }
        const auto pad = driver->wait_for([](const TouchMap& m) { return m.button_with_id(kPadEnter) != nullptr; });
        return pad && driver->touch(*pad->button_with_id(kPadEnter));
    }
    QImage keep(const std::string& name) { return keep_screenshot("pelmora_x_touch_lists_" + name); }
};

TEST_F(TouchListsOnX, TheTableTerminalsFloorListsAndOpenOrdersByTouch) {
    pelmora_terminal = "6";
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_touched("1001")) << diagnostics();

    // The demo's dining room: its tables placed, each as tall as a key, none over another.
    auto floor = driver->wait_for(demo_floor_shown);
    ASSERT_TRUE(floor) << diagnostics();
    keep("demo_floor");
    for (int a : kDemoTables) {
        const QRect ra = table_key(*floor, a)->rect;
        EXPECT_GE(ra.height(), kFingerHigh) << a;
        for (int b : kDemoTables)
            if (a < b) {
                EXPECT_FALSE(ra.intersects(table_key(*floor, b)->rect)) << a << " and " << b;
            }
    }

    // Table 5 touched: its order; CLASSIC rung and sent. At the next sign-on table 5 is green.
    ASSERT_TRUE(driver->touch(*table_key(*floor, 5))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return !m.shows_window(kMap) && field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr &&
               field_caption(m, top_view::kLine2).find("000005") != std::string::npos;
    })) << diagnostics();
    const SaleScript sale{"1001", "000005", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    ASSERT_TRUE(sign_on_touched("1001")) << diagnostics();
    floor = driver->wait_for(demo_floor_shown);
    ASSERT_TRUE(floor) << diagnostics();
    const QImage coloured = keep("table_5_open");
    const QRect table5 = table_key(*floor, 5)->rect;
    EXPECT_GT(pixels_of(coloured, table5, kGreen), table5.width() * table5.height() / 2);
    EXPECT_EQ(pixels_of(coloured, table_key(*floor, 6)->rect, kGreen), 0);

    // Edit mode: the number list's rows are as tall as a key.
    ASSERT_TRUE(driver->touch(*floor->button("Enable table edit", kMap))) << diagnostics();
    auto editing = driver->wait_for([](const TouchMap& m) { return !rows_of(m, kNumberList).empty(); });
    ASSERT_TRUE(editing) << diagnostics();
    const MapTarget* list = list_of(*editing, kNumberList);
    ASSERT_NE(list, nullptr) << diagnostics();
    const auto numbers = rows_of(*editing, kNumberList);
    ASSERT_GE(numbers.size(), 2u) << diagnostics();
    // (The last row shown may be cut by the list's bottom edge.)
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) EXPECT_GE(numbers[i]->rect.height(), kFingerHigh) << i;
    EXPECT_EQ(row_of(*editing, kNumberList, "20"), nullptr);  // below the fold
    // The scroll bar's down arrow (the list's bottom right corner), touched until table 20 shows.
    const QRect arrow(list->rect.right() - 30, list->rect.bottom() - 30, 20, 20);
    for (int touches = 0; touches < 40 && !row_of(*editing, kNumberList, "20"); ++touches) {
        ASSERT_TRUE(x.touch(arrow)) << diagnostics();
        editing = driver->wait_for_change(editing->generation, [](const TouchMap&) { return true; });
        ASSERT_TRUE(editing) << diagnostics();
    }
    const MapTarget* twenty = row_of(*editing, kNumberList, "20");
    ASSERT_NE(twenty, nullptr) << diagnostics();
    keep("number_list_scrolled");
    // Table 20 chosen, then the floor touched where it is to stand: a free spot of the room.
    ASSERT_TRUE(driver->touch(*twenty)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return table_key(m, 20) != nullptr; })) << diagnostics();
    const QPoint spot(480, 440);
    ASSERT_TRUE(x.touch(QRect(spot, QSize(1, 1)))) << diagnostics();
    const auto placed = driver->wait_for([&](const TouchMap& m) {
        const MapTarget* t = table_key(m, 20);
        // Centred on the touch: half its size up and left of it.
        return t && t->rect.topLeft() == spot - QPoint(t->rect.width() / 2, t->rect.height() / 2);
    });
    keep("table_20_placed");
    ASSERT_TRUE(placed) << diagnostics();

    // Exit: the server is still signed on at the order number prompt.
    ASSERT_TRUE(driver->touch(*placed->button("Exit", kMap))) << diagnostics();
    ASSERT_TRUE(past_picture_banner(*driver, [](const TouchMap& m) {
        return !m.shows_window(kMap) && field_shows(m, "Enter  Order #") && !waits_for_sign_on(m);
    })) << diagnostics();

    // The open orders key: his order, in a row as tall as a key; the row touched, then OK, opens it.
    ASSERT_TRUE(touch_key("Open~Order")) << diagnostics();
    const auto listed = driver->wait_for([](const TouchMap& m) {
        return m.button("OK", kOpenOrders) != nullptr && row_of(m, kOpenOrderList, "000005") != nullptr;
    });
    keep("open_orders");
    ASSERT_TRUE(listed) << diagnostics();
    for (const MapTarget* row : rows_of(*listed, kOpenOrderList)) EXPECT_GE(row->rect.height(), kFingerHigh);
    ASSERT_TRUE(driver->touch(*row_of(*listed, kOpenOrderList, "000005"))) << diagnostics();
    ASSERT_TRUE(driver->touch(*listed->button("OK", kOpenOrders))) << diagnostics();
    const auto opened = driver->wait_for([](const TouchMap& m) {
        return !m.shows_window(kOpenOrders) && field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr &&
               field_caption(m, top_view::kLine2).find("000005") != std::string::npos &&
               order_list_lines(m).size() == 1;
    });
    keep("open_order_opened");
    ASSERT_TRUE(opened) << diagnostics();
}

TEST_F(TouchListsOnX, DeliveryAtTheOrderPromptOpensTheDeliveryCustomerDialog) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_touched("1001")) << diagnostics();
    ASSERT_TRUE(past_picture_banner(*driver, [](const TouchMap& m) { return field_shows(m, "Enter  Order #"); }))
        << diagnostics();
    ASSERT_TRUE(touch_key("Delivery")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Customer Phone #"); }))
        << diagnostics();
    keep("delivery_phone");
    ASSERT_TRUE(touch_keypad("5551234")) << diagnostics();
    const auto dialog = driver->wait_for([](const TouchMap& m) { return m.shows_window(kDeliveryHistory); });
    keep("delivery_dialog");
    ASSERT_TRUE(dialog) << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
