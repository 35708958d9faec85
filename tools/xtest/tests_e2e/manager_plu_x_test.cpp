// The manager's PLU editor on terminal 4 of the demo site, on the real Pelmora under an X server
// of its own: manager 9999 signs on, "Options #1" at the order number opens the manager's menu
// and its "Edit PLU's" the editor, which lists the terminal's item index. Touching 11001 shows
// its record; price 1 typed "1.5" and Accept store 150 cents at byte 122 of "1811001", and the
// file server, told that PLUs were saved, builds its item file again with 1.50. Numbers not on file start new records, each kind of number
// with the fields it has; one with its names and 2.50 is accepted, listed and deleted again; No,
// or EXIT before Accept, leave no record. A price accepted rings on the terminal at once, without
// a restart. Pictures of the screen are kept as
// pelmora_x_manager_plu_*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/byte_order.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {
namespace plu_on_x {

// The editor with its form empty: Accept is not offered.
bool empty_form(const TouchMap& m) {
    return m.button("EXIT") && m.edit_shows(1464, "") && m.button("Accept") == nullptr;
}

std::int32_t price_at(const std::string& record, std::size_t offset) {
    return static_cast<std::int32_t>(
        platform::get_u32(reinterpret_cast<const std::uint8_t*>(record.data() + offset)));
}

// The file server's prepared item file, wherever the site keeps its C drive's TDRIVE folder.
std::filesystem::path item_file(const std::filesystem::path& site) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(site / "C", ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return {};
        std::string name = it->path().filename().string();
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == "PLUFILE.DAT") return it->path();
    }
    return {};
}

// CLASSIC's price 1 in the item file, in cents: its entry found by its code and long name; -1
// when the file or the entry is missing.
std::int32_t classic_in_item_file(const std::filesystem::path& site) {
    const std::filesystem::path file = item_file(site);
    if (file.empty()) return -1;
    std::ifstream in(file, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = image.find("11001CLASSIC BURGER");
    if (at == std::string::npos || at + 69 > image.size()) return -1;
    return price_at(image, at + 65);
}

bool item_file_there(const std::filesystem::path& site) { return !item_file(site).empty(); }

}  // namespace plu_on_x

class ManagerPluOnX : public SharedDemoSite {
  public:
    // The price case needs CLASSIC at the demo's 8.95: a site of its own.
    static void SetUpTestSuite() { share_site({"APriceAcceptedRingsAtOncePostedAtIt"}); }

  protected:
    // The editor opened from the order number prompt's manager key.
    std::optional<TouchMap> open_editor() {
        const auto prompt =
            driver->wait_for([](const TouchMap& m) { return m.key("Options~#1") != nullptr; });
        if (!prompt || !driver->touch(*prompt->key("Options~#1"))) return std::nullopt;
        const auto menu =
            driver->wait_for([](const TouchMap& m) { return m.button("Edit PLU's") != nullptr; });
        if (!menu || !driver->touch(*menu->button("Edit PLU's"))) return std::nullopt;
        return driver->wait_for([](const TouchMap& m) {
            return plu_on_x::empty_form(m) && m.row("11001") && !m.shows_window("Function CONTROL Dialog");
        });
    }
    // The field touched, its text replaced by the typed one.
    bool type_into(int id, const std::string& text) {
        const auto m = driver->wait_for([id](const TouchMap& m) { return m.edit_with_id(id) != nullptr; });
        if (!m || !driver->touch(*m->edit_with_id(id)) || !driver->press_key("ctrl+a")) return false;
        if (!driver->type(text)) return false;
        return driver->wait_for([&](const TouchMap& m) { return m.edit_shows(id, text); }).has_value();
    }
    // A number typed and Enter, which looks it up; when it is not in the list, the box answered.
    std::optional<TouchMap> type_number(const std::string& typed, const std::string& answer) {
        if (!type_into(1464, typed) || !driver->press_key("Return")) return std::nullopt;
        const auto box =
            driver->wait_for([](const TouchMap& m) { return m.button("Yes") && m.button("No"); });
        if (!box || !driver->touch(*box->button(answer))) return std::nullopt;
        return driver->wait_for([](const TouchMap& m) { return m.button("Yes") == nullptr; });
    }
    std::optional<TouchMap> new_form(const std::string& shown) {
        return driver->wait_for(
            [&](const TouchMap& m) { return m.button("Accept") && m.edit_shows(1464, shown); });
    }
    bool touch_and_wait_empty(const std::string& caption) {
        const auto m = driver->wait_for([&](const TouchMap& m) { return m.button(caption) != nullptr; });
        return m && driver->touch(*m->button(caption)) && driver->wait_for(plu_on_x::empty_form).has_value();
    }
};

TEST_F(ManagerPluOnX, TheManagerChangesAddsAndDeletesPlusAndEachKindShowsItsFields) {
    const std::string classic_key = "1811001";
    const std::string before = stored_record(classic_key);
    ASSERT_EQ(before.size(), 256u) << diagnostics();
    ASSERT_EQ(plu_on_x::price_at(before, 122), 895);

    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(plu_on_x::item_file_there(site.path())) << diagnostics();
    const SaleScript manager{"9999", "62", {}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto editor = open_editor();
    keep_screenshot("pelmora_x_manager_plu_list");
    ASSERT_TRUE(editor) << diagnostics();

    // 11001 touched, price 1 typed "1.5", Accept.
    ASSERT_TRUE(driver->touch(*editor->row("11001"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(1464, "11001") && m.edit_shows(1466, "CLASSIC BURGER          ") &&
               m.edit_shows(1261, "    8.95");
    })) << diagnostics();
    keep_screenshot("pelmora_x_manager_plu_11001");
    ASSERT_TRUE(type_into(1261, "1.5")) << diagnostics();
    ASSERT_TRUE(touch_and_wait_empty("Accept")) << diagnostics();
    const std::string changed = stored_record(classic_key);
    ASSERT_EQ(changed.size(), 256u) << diagnostics();
    EXPECT_EQ(plu_on_x::price_at(changed, 122), 150);
    EXPECT_EQ(changed.substr(0, 122), before.substr(0, 122));
    // Told after the Accept, the file server has built its item file again with the new price.
    EXPECT_EQ(plu_on_x::classic_in_item_file(site.path()), 150);

    // The kinds of number, each a new record's form: nothing is written until Accept.
    const struct {
        const char* typed;
        const char* shown;
        const char* shot;
    } kinds[] = {
        {"90001", "90001", "pelmora_x_manager_plu_90001"},
        {"5", "5    ", "pelmora_x_manager_plu_5"},
        {"12345", "12345", "pelmora_x_manager_plu_12345"},
    };
    for (const auto& k : kinds) {
        ASSERT_TRUE(type_number(k.typed, "Yes")) << k.typed << diagnostics();
        ASSERT_TRUE(new_form(k.shown)) << k.typed << diagnostics();
        keep_screenshot(k.shot);
        ASSERT_TRUE(touch_and_wait_empty("Clear")) << k.typed << diagnostics();
        EXPECT_TRUE(stored_record(std::string("18") + k.shown).empty()) << k.typed;
    }

    // 10001 as a discount key: "*Dsc" accepted, then shown from its list row, and deleted.
    ASSERT_TRUE(type_number("10001", "Yes")) << diagnostics();
    ASSERT_TRUE(new_form("10001")) << diagnostics();
    ASSERT_TRUE(type_into(1465, "*Dsc")) << diagnostics();
    ASSERT_TRUE(touch_and_wait_empty("Accept")) << diagnostics();
    auto listed = driver->wait_for([](const TouchMap& m) { return m.row("10001") != nullptr; });
    ASSERT_TRUE(listed && driver->touch(*listed->row("10001"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(1464, "10001") && m.edit_shows(1465, "*Dsc    ") && m.edit_with_id(1484) &&
               m.edit_with_id(1261) == nullptr;
    })) << diagnostics();
    keep_screenshot("pelmora_x_manager_plu_10001_dsc");
    ASSERT_TRUE(touch_and_wait_empty("Delete")) << diagnostics();
    EXPECT_TRUE(stored_record("1810001").empty());

    // A new PLU with its names and 2.50.
    ASSERT_TRUE(type_number("70004", "Yes")) << diagnostics();
    ASSERT_TRUE(new_form("70004")) << diagnostics();
    ASSERT_TRUE(type_into(1466, "GARDEN SALAD BOWL")) << diagnostics();
    ASSERT_TRUE(type_into(1465, "SALAD")) << diagnostics();
    ASSERT_TRUE(type_into(1261, "2.50")) << diagnostics();
    keep_screenshot("pelmora_x_manager_plu_70004_typed");
    ASSERT_TRUE(touch_and_wait_empty("Accept")) << diagnostics();
    const std::string added = stored_record("1870004");
    ASSERT_EQ(added.size(), 256u) << diagnostics();
    EXPECT_EQ(added.substr(22, 36), "GARDEN SALAD BOWL       SALAD       ");
    EXPECT_EQ(plu_on_x::price_at(added, 122), 250);
    listed = driver->wait_for([](const TouchMap& m) { return m.row("70004") != nullptr; });
    ASSERT_TRUE(listed) << diagnostics();
    EXPECT_EQ(listed->row("70004")->caption, "70004 | SALAD   ");
    keep_screenshot("pelmora_x_manager_plu_70004_listed");
    ASSERT_TRUE(driver->touch(*listed->row("70004"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(1464, "70004") && m.button("Delete");
    })) << diagnostics();
    ASSERT_TRUE(touch_and_wait_empty("Delete")) << diagnostics();
    EXPECT_TRUE(stored_record("1870004").empty());

    // No: nothing started.
    ASSERT_TRUE(type_number("70005", "No")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(1464, "70005") && m.button("Accept") == nullptr && m.button("Yes") == nullptr;
    })) << diagnostics();
    EXPECT_TRUE(stored_record("1870005").empty());

    // EXIT before Accept: no record, and the editor is gone.
    ASSERT_TRUE(type_number("70006", "Yes")) << diagnostics();
    ASSERT_TRUE(new_form("70006")) << diagnostics();
    ASSERT_TRUE(driver->touch_button("EXIT")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.edit_with_id(1464) == nullptr; }))
        << diagnostics();
    EXPECT_TRUE(stored_record("1870006").empty());
}

// CLASSIC 8.95 changed to 9.25 in the editor and accepted; EXIT, and the manager's next order
// rings CLASSIC at 9.25 on this terminal at once: 9.25 and its 8.25 % tax (0.763, 0.76) make
// 10.01 due, and the file server posts the line at 9.25. Pictures: pelmora_x_manager_plu_price_*.
TEST_F(ManagerPluOnX, APriceAcceptedRingsAtOncePostedAtIt) {
    ASSERT_EQ(plu_on_x::price_at(stored_record("1811001"), 122), 895);
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const SaleScript manager{"9999", "62", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto editor = open_editor();
    ASSERT_TRUE(editor) << diagnostics();
    ASSERT_TRUE(driver->touch(*editor->row("11001"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.edit_shows(1464, "11001") && m.edit_shows(1261, "    8.95");
    })) << diagnostics();
    ASSERT_TRUE(type_into(1261, "9.25")) << diagnostics();
    keep_screenshot("pelmora_x_manager_plu_price_typed");
    ASSERT_TRUE(touch_and_wait_empty("Accept")) << diagnostics();
    EXPECT_EQ(plu_on_x::price_at(stored_record("1811001"), 122), 925);
    ASSERT_TRUE(driver->touch_button("EXIT")) << diagnostics();

    // Back at the order number prompt; the order rings CLASSIC at the new price.
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.edit_with_id(1464) == nullptr && m.key("Options~#1") != nullptr;
    })) << diagnostics();
    ASSERT_TRUE(open_order(*driver, manager)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, manager)) << diagnostics();
    const auto rung = driver->wait_for([](const TouchMap& m) {
        const auto lines = order_list_lines(m);
        return lines.size() == 1 && lines[0].find("CLASSIC") != std::string::npos;
    });
    keep_screenshot("pelmora_x_manager_plu_price_rung");
    ASSERT_TRUE(rung) << diagnostics();
    EXPECT_NE(order_list_lines(*rung)[0].find("9.25"), std::string::npos) << joined(order_list_lines(*rung));
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << diagnostics();
    const auto due = driver->wait_for(
        [](const TouchMap& m) { return field_shows(m, "Balance Due    10.01") && m.key("CASH") != nullptr; });
    keep_screenshot("pelmora_x_manager_plu_price_due");
    ASSERT_TRUE(due) << diagnostics();
    ASSERT_TRUE(driver->type("2000")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("2000") != std::string::npos;
    })) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CASH")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();
    const auto orders = orders_once_posted("TKV_FS: order 000062 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    ASSERT_EQ(orders[0].lines.size(), 2u);
    EXPECT_EQ(orders[0].lines[0].substr(30, 5), "11001");
    EXPECT_EQ(orders[0].lines[0].substr(69, 8), "    9.25");
    EXPECT_EQ(orders[0].lines[1].substr(69, 8), "   20.00");
}

}  // namespace
}  // namespace pos::xtest
