// The SKU editor finished by touch alone on terminal 32 of the demo site, the terminal whose entry
// prompt takes typed product codes and makes a SKU record of a code it does not know in the
// window's editor: a cashier types an unknown code on the keypad, the editor "EDIT   SKU / UPC
// Records" opens, its long description is typed on the dialog's keyboard and its price on the
// dialog's digit pad, the keys hiding neither the field typed nor the editor's OK and Cancel,
// and OK touched. The file server then holds the record under the code with the description and
// the price, and the code rings the new item on the check. No text of the editor shows cut.
// Pictures: pelmora_x_sku_editor_*.png.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "tools/dbtool/db_text.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr char kEditor[] = "EDIT   SKU / UPC Records";
constexpr char kKeys[] = "Keys";
constexpr int kLongDescription = 1256;
constexpr int kPrice = 1258;

// What of the editor the keys hide: OK, Cancel (each must be in the map: one under the keys'
// window is left out of it) and the field typed into.
std::string hidden_by_keys(const TouchMap& m, int typed) {
    QRect keys;
    for (const MapTarget& t : m.targets)
        if (t.window == kKeys) keys |= t.rect;
    std::string hidden;
    for (const char* caption : {"OK", "Cancel"}) {
        const MapTarget* b = m.button(caption, kEditor);
        if (!b || b->rect.intersects(keys)) hidden += std::string("[") + caption + "]";
    }
    const MapTarget* field = m.edit_with_id(typed);
    if (!field || field->rect.intersects(keys)) hidden += "[field " + std::to_string(typed) + "]";
    return hidden;
}

// The texts of the window shown cut (the touch map's "cut" targets).
std::string cut_texts(const TouchMap& m, const std::string& window) {
    std::string cut;
    for (const MapTarget& t : m.targets)
        if (t.kind == "cut" && t.window == window) cut += "[" + std::to_string(t.id) + " " + t.caption + "]";
    return cut;
}

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

class SkuEditorOnX : public PelmoraOnDemoSite {
  public:
    SkuEditorOnX() { pelmora_terminal = "32"; }

  protected:
    // The field touched: the keys of its layout come up (the keyboard's "Q", the digit pad's
    // "<<--"). The map once they are up.
    std::optional<TouchMap> touch_field(int id, const std::string& key_of_layout) {
        const auto form = driver->wait_for([id](const TouchMap& m) { return m.edit_with_id(id) != nullptr; });
        if (!form || !driver->touch(*form->edit_with_id(id))) return std::nullopt;
        return driver->wait_for([&](const TouchMap& m) {
            const MapTarget* keys = m.button(key_of_layout, kKeys);
            return keys != nullptr;
        });
    }
    // The keys of the keys window, each waited for and touched.
    bool touch_keys(const std::vector<std::string>& captions) {
        for (const std::string& caption : captions) {
            const auto m = driver->wait_for([&](const TouchMap& t) { return t.button(caption, kKeys) != nullptr; });
            if (!m || !driver->touch(*m->button(caption, kKeys))) return false;
        }
        return true;
    }
    // The rub-out key touched until the field shows no letter.
    bool rub_out(int id, const std::string& rub_key) {
        for (int i = 0; i < 40; ++i) {
            const auto m =
                driver->wait_for([&](const TouchMap& t) { return t.button(rub_key, kKeys) != nullptr; });
            if (!m) return false;
            const MapTarget* field = m->edit_with_id(id);
            if (field && field->caption.empty()) return true;
            if (!driver->touch(*m->button(rub_key, kKeys))) return false;
            if (!driver->wait_for_change(m->generation, [](const TouchMap&) { return true; })) return false;
        }
        return false;
    }
    // The record of the data base whose key begins "12" (an item's) and whose description is
    // `description`: its data bytes from the description on (record offset 22); empty if none.
    std::string item_record_described(const std::string& description) {
        std::istringstream lines(data_base_text());
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("12", 0) != 0) continue;
            std::string data;
            if (!tools::unescape_bytes(line.substr(line.rfind('\t') + 1), &data)) continue;
            if (data.size() >= 24 && trimmed(data.substr(0, 24)) == description) return data;
        }
        return {};
    }
};

TEST_F(SkuEditorOnX, AnUnknownCodeIsMadeARecordByTouchOnTheEditorsKeysAndRings) {
    const SaleScript s{"1001", "26", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).rfind("xxxxxxxxxxxx Item Entry", 0) == 0;
    })) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "73621000031") && touch_keypad_enter(*driver)) << diagnostics();
    const auto editor = driver->wait_for([](const TouchMap& m) {
        return m.shows_window(kEditor) && m.edit_with_id(kLongDescription) && m.button("OK", kEditor);
    });
    keep_screenshot("pelmora_x_sku_editor_opened");
    ASSERT_TRUE(editor) << diagnostics();
    EXPECT_EQ(cut_texts(*editor, kEditor), "");

    const auto keyboard = touch_field(kLongDescription, "Q");
    ASSERT_TRUE(keyboard) << diagnostics();
    ASSERT_TRUE(rub_out(kLongDescription, "<=")) << diagnostics();
    ASSERT_TRUE(touch_keys({"I", "C", "E", "D", "", "T", "E", "A"})) << diagnostics();
    const auto named = driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(kLongDescription, "ICED TEA") && m.button("Q", kKeys);
    });
    keep_screenshot("pelmora_x_sku_editor_description");
    ASSERT_TRUE(named) << diagnostics();
    EXPECT_EQ(hidden_by_keys(*named, kLongDescription), "") << diagnostics();

    const auto pad = touch_field(kPrice, "<<--");
    ASSERT_TRUE(pad) << diagnostics();
    ASSERT_TRUE(rub_out(kPrice, "<<--")) << diagnostics();
    ASSERT_TRUE(touch_keys({"2", ".", "5", "0"})) << diagnostics();
    const auto priced = driver->wait_for(
        [](const TouchMap& m) { return m.edit_shows(kPrice, "2.50") && m.button("<<--", kKeys); });
    keep_screenshot("pelmora_x_sku_editor_price");
    ASSERT_TRUE(priced) << diagnostics();
    EXPECT_EQ(hidden_by_keys(*priced, kPrice), "") << diagnostics();
    EXPECT_EQ(cut_texts(*priced, kEditor), "");

    ASSERT_TRUE(driver->touch(*priced->button("OK", kEditor))) << diagnostics();
    // The code rings the item it now names: ICED TEA at 2.50.
    const auto rung = driver->wait_for([](const TouchMap& m) {
        return !m.shows_window(kEditor) && list_has(m, "ICED TEA");
    });
    keep_screenshot("pelmora_x_sku_editor_rung");
    ASSERT_TRUE(rung) << diagnostics();
    EXPECT_NE(joined(order_list_lines(*rung)).find("2.50"), std::string::npos) << joined(order_list_lines(*rung));

    const std::string data = item_record_described("ICED TEA");
    ASSERT_FALSE(data.empty()) << diagnostics();
    // Price 1 at record offset 118, in thousandths.
    ASSERT_GE(data.size(), 100u);
    EXPECT_EQ(platform::get_i32(reinterpret_cast<const std::uint8_t*>(data.data() + 118 - 22)), 2500);
}

}  // namespace
}  // namespace pos::xtest
