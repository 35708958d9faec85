// Room charges on terminal 4 of the demo site, by touch, with the credit simulator answering for
// the hotel (its rules: a folio ending 999 is refused "/NO SUCH ROOM", any other gets the guest
// list, and the guest chosen is posted): the order rung, TOTAL touched, the amount typed and the
// Room medium touched; the folio typed at "Enter ID#". A charge the hotel refused pays nothing:
// the check stays open with its room line unposted. Pictures are kept as pelmora_x_room_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr std::size_t kClosed = 39;  // the order header's '1' once paid

std::string line_of_item(const std::vector<std::string>& lines, const std::string& item) {
    for (const std::string& l : lines)
        if (l.compare(30, 5, item) == 0) return l;
    return {};
}

// The on-screen keyboard's Enter (beside the key screen's own).
constexpr int kKeyboardEnter = 1080;

class RoomChargeOnX : public PelmoraOnDemoSite {
  protected:
    RoomChargeOnX() { credit_program = true; }

    // The folio as the prompt line shows it, ended with the keyboard's Enter.
    bool folio_entered(const std::string& folio) {
        const auto typed = driver->wait_for([&](const TouchMap& m) {
            return prompt_has(m, folio + "x") && m.button_with_id(kKeyboardEnter) != nullptr;
        });
        return typed && driver->touch(*typed->button_with_id(kKeyboardEnter));
    }

    // CLASSIC rung, TOTAL touched, 9.69 typed and Room touched: true once the folio is asked.
    bool folio_asked(const SaleScript& s, const std::string& shot) {
        if (!start_order(s) || !ring_items(*driver, s) || !touch_key(*driver, "TOTAL")) return false;
        if (!driver->wait_for([](const TouchMap& m) {
                return field_shows(m, "Balance Due     9.69") && m.key("Room") != nullptr;
            }))
            return false;
        if (!driver->type("969") || !driver->wait_for([](const TouchMap& m) { return prompt_has(m, "969"); }))
            return false;
        if (!touch_key(*driver, "Room")) return false;
        const auto asked = driver->wait_for([](const TouchMap& m) { return prompt_has(m, "Enter ID#"); });
        keep_screenshot(shot);
        return asked.has_value();
    }
};

// CLASSIC 8.95 and its tax of .74 owe 9.69, charged to folio 999, which the hotel refuses: the
// refusal's own text shows, the check stays on the tender screen still owing 9.69 (the unposted
// Room line pays nothing), CLEAR leaves it open, and the order sent is open with its Room line
// of 9.69 unposted (no folio).
TEST_F(RoomChargeOnX, ARefusedRoomChargeLeavesTheCheckOpen) {
    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(folio_asked(s, "pelmora_x_room_folio_asked")) << diagnostics();
    ASSERT_TRUE(driver->type("999") && folio_entered("999")) << driver->describe_map();
    const auto refused = driver->wait_for([](const TouchMap& m) {
        for (const MapTarget& t : m.targets)
            if (t.caption.find("NO SUCH ROOM") != std::string::npos) return m.button("OK") != nullptr;
        return false;
    });
    keep_screenshot("pelmora_x_room_refused");
    ASSERT_TRUE(refused) << driver->describe_map();
    ASSERT_TRUE(driver->touch(*refused->button("OK")));
    const auto still_open = driver->wait_for_change(refused->generation, [](const TouchMap& m) {
        return field_shows(m, "Balance Due     9.69") && m.key("CLEAR") != nullptr && m.button("OK") == nullptr;
    });
    keep_screenshot("pelmora_x_room_still_open");
    ASSERT_TRUE(still_open) << driver->describe_map();
    ASSERT_TRUE(driver->touch(*still_open->key("CLEAR")));
    ASSERT_TRUE(driver->wait_for_change(still_open->generation, [](const TouchMap& m) {
        return m.key("Send") != nullptr && m.key("CLASSIC") != nullptr && !field_shows(m, "Balance Due");
    })) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "Send"));
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();

    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    EXPECT_NE(orders[0].header[kClosed], '1') << orders[0].header;
    const std::string room = line_of_item(orders[0].lines, "91501");
    ASSERT_FALSE(room.empty()) << joined(orders[0].lines);
    EXPECT_EQ(room.substr(69, 8), "    9.69") << room;
    EXPECT_EQ(room.substr(45, 16), std::string(16, ' ')) << room;
}

// A folio with its charge code, H/1234, touched on the on-screen keyboard at the prompt: the hotel
// lists the room's guests, the first is chosen, the charge posts and the check closes with the
// folio on its Room line ("FOLIO #" at 54 with the guest's digit at 60).
TEST_F(RoomChargeOnX, ALetterFolioCodeIsTypedAndPosted) {
    const SaleScript s{"1001", "13", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(folio_asked(s, "pelmora_x_room_folio_asked_2")) << diagnostics();
    // The on-screen keyboard is up with the prompt: the folio's letter and slash are touched there,
    // each once the one before shows on the prompt line.
    std::string folio;
    for (const std::string key : {"H", "/", "1", "2", "3", "4"}) {
        const auto up = driver->wait_for([&](const TouchMap& m) {
            return prompt_has(m, folio + (folio.size() < 18 ? "x" : "")) && m.button(key) != nullptr;
        });
        ASSERT_TRUE(up) << key << "\n" << driver->describe_map();
        ASSERT_TRUE(driver->touch(*up->button(key)));
        folio += key;
    }
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_has(m, "H/1234"); }))
        << driver->describe_map();
    keep_screenshot("pelmora_x_room_letter_folio");
    ASSERT_TRUE(folio_entered("H/1234")) << driver->describe_map();
    const auto guests = driver->wait_for([](const TouchMap& m) { return prompt_has(m, "Guest 1-8"); });
    keep_screenshot("pelmora_x_room_guests");
    ASSERT_TRUE(guests) << driver->describe_map();
    ASSERT_TRUE(driver->type("1"));
    // " POSTED   Properly", then the alarm until CLEAR.
    const auto posted = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kLine1).find("Beep Active - CLEAR") != std::string::npos &&
               m.key("CLEAR") != nullptr;
    });
    keep_screenshot("pelmora_x_room_posted");
    ASSERT_TRUE(posted) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "CLEAR"));
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();

    const auto orders = orders_once_posted("TKV_FS: order 000013 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    EXPECT_EQ(orders[0].header[kClosed], '1') << orders[0].header;
    const std::string room = line_of_item(orders[0].lines, "91501");
    ASSERT_FALSE(room.empty()) << joined(orders[0].lines);
    EXPECT_EQ(room.substr(45, 16), "H/1234   FOLIO 1") << room;
}

}  // namespace
}  // namespace pos::xtest
