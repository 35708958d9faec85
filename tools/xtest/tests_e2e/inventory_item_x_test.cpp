// The inventory view on terminal 4 of the demo site, on the real Pelmora under an X server of its
// own: manager 9999 opens an order, touches *Vie on the burgers page's other half and then the
// CLASSIC key, and the item dialog shows the 14 fields of CLASSIC BURGER's stock record. A new
// purchase of 6 typed on the dialog's keypad and OK show the record again with the purchase
// taken; OK once more and the file server's record holds it. The same with Cancel writes
// nothing. Pictures: pelmora_x_inventory_*.png.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/byte_order.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {
namespace inventory_on_x {

constexpr int kSecondProgramKey = 1019;  // the back arrow: the page's first half
constexpr int kThirdProgramKey = 1020;   // the page key: the page's other half
constexpr char kStockKey[] = "1211001";

const MapTarget* function_key(const TouchMap& m, const std::string& caption) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "button" && t.enabled && t.caption.find(caption) != std::string::npos) return &t;
    return nullptr;
}

std::int32_t quantity_at(const std::string& record, std::size_t offset) {
    return static_cast<std::int32_t>(
        platform::get_u32(reinterpret_cast<const std::uint8_t*>(record.data() + offset)));
}

bool dialog_shows(const TouchMap& m, const std::string& on_hand) {
    return m.edit_shows(1039, "CLASSIC BURGER") && m.edit_shows(1051, "11001") &&
           m.edit_shows(1040, "CLASSIC") && m.edit_shows(1041, "11001") && m.edit_shows(1043, on_hand) &&
           m.edit_shows(1050, "0001") && m.button("OK") != nullptr;
}

}  // namespace inventory_on_x

class InventoryItemOnX : public SharedDemoSite {
  protected:
    // *Vie on the page's other half, then CLASSIC on its first half: the dialog's map.
    std::optional<TouchMap> view_classic(const std::string& on_hand) {
        const auto other = touch_program_key(inventory_on_x::kThirdProgramKey, [](const TouchMap& m) {
            return inventory_on_x::function_key(m, "*Vie") != nullptr;
        });
        if (!other || !driver->touch(*inventory_on_x::function_key(*other, "*Vie"))) return std::nullopt;
        const auto first = touch_program_key(inventory_on_x::kSecondProgramKey,
                                             [](const TouchMap& m) { return m.key("CLASSIC") != nullptr; });
        if (!first || !driver->touch(*first->key("CLASSIC"))) return std::nullopt;
        return driver->wait_for([&](const TouchMap& m) { return inventory_on_x::dialog_shows(m, on_hand); });
    }
    // The keypad opened with the New Purchase button, the digits touched on it.
    bool key_new_purchase(const TouchMap& dialog, const std::string& digits) {
        const MapTarget* pad_button = dialog.button_with_id(1102);
        if (!pad_button || !driver->touch(*pad_button)) return false;
        for (char d : digits) {
            const std::string caption(1, d);
            const auto pad =
                driver->wait_for([&](const TouchMap& m) { return m.button(caption) != nullptr; });
            if (!pad || !driver->touch(*pad->button(caption))) return false;
        }
        return driver->wait_for([&](const TouchMap& m) { return m.edit_shows(1052, " " + digits); })
            .has_value();
    }
};

TEST_F(InventoryItemOnX, ANewPurchaseIsWrittenToTheStockRecordAndCancelWritesNothing) {
    const std::string before = stored_record(inventory_on_x::kStockKey);
    ASSERT_EQ(before.size(), 256u) << diagnostics();
    ASSERT_EQ(inventory_on_x::quantity_at(before, 134), 40);

    const SaleScript manager{"9999", "58", {"CLASSIC"}, "Send"};  // CLASSIC: the page is up, nothing rung
    ASSERT_TRUE(start_order(manager)) << diagnostics();
    const auto dialog = view_classic("      40");
    keep_screenshot("pelmora_x_inventory_item");
    ASSERT_TRUE(dialog) << diagnostics();
    // The 14 fields as the record has them; the two new entries blank.
    const struct {
        int id;
        const char* shown;
    } fields[] = {{1044, "      38"}, {1045, "       2"}, {1049, "      12"}, {1046, "      10"},
                  {1047, "      24"}, {1048, "       8"}, {1052, " "},        {1053, " "}};
    for (const auto& f : fields) EXPECT_TRUE(dialog->edit_shows(f.id, f.shown)) << f.id;

    ASSERT_TRUE(key_new_purchase(*dialog, "6")) << diagnostics();
    keep_screenshot("pelmora_x_inventory_new_purchase");
    ASSERT_TRUE(driver->touch_button("OK")) << diagnostics();
    // The purchase taken: 46 on hand, 44 in stock, 6 the current purchase; the dialog again.
    const auto again = driver->wait_for([](const TouchMap& m) {
        return inventory_on_x::dialog_shows(m, "      46") && m.edit_shows(1044, "      44") &&
               m.edit_shows(1049, "       6");
    });
    keep_screenshot("pelmora_x_inventory_purchase_taken");
    ASSERT_TRUE(again) << diagnostics();
    ASSERT_TRUE(driver->touch_button("OK")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.edit_with_id(1039) == nullptr && m.key("Send");
    })) << diagnostics();
    const std::string written = stored_record(inventory_on_x::kStockKey);
    ASSERT_EQ(written.size(), 256u) << diagnostics();
    EXPECT_EQ(inventory_on_x::quantity_at(written, 134), 46);
    EXPECT_EQ(inventory_on_x::quantity_at(written, 154), 44);
    EXPECT_EQ(inventory_on_x::quantity_at(written, 166), 6);
    EXPECT_EQ(written.substr(0, 134), before.substr(0, 134));

    // Cancel: the record stays as it was.
    const auto once_more = view_classic("      46");
    ASSERT_TRUE(once_more) << diagnostics();
    ASSERT_TRUE(key_new_purchase(*once_more, "9")) << diagnostics();
    ASSERT_TRUE(driver->touch_button("Cancel")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.edit_with_id(1039) == nullptr && m.key("Send");
    })) << diagnostics();
    keep_screenshot("pelmora_x_inventory_cancelled");
    EXPECT_EQ(stored_record(inventory_on_x::kStockKey), written);
}

}  // namespace
}  // namespace pos::xtest
