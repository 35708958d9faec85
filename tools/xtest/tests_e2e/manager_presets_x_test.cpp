// The manager's preset key editor on terminal 4 of the demo site, on the real Pelmora under an X
// server of its own: manager 9999 signs on, "Options #1" at the order number opens the manager's
// menu and its "Edit Presets" the editor. Touching the "&Burgers" row fills the editor's grid
// with table 1's items; on the right half colour 8 and the cell of grid row 2, column 7, then an
// item row and that cell and an empty cell of the first rows, and SAVE: the file server holds
// the item at entry 27 of page '2' and entry 16 of page '1' of table 01, and colour 8 at entry 77
// of its page '4'. Show puts the table on the key screen's grid in place of the editor's, where
// Delete and a touch empty a key, as Back shows on the editor's grid; after Esc the editor and
// its grid are gone and a touch on the key screen's grid rings the engine's item again. Pictures
// of the screen are kept as pelmora_x_manager_presets_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {
namespace presets_on_x {

// The editor has no caption: its window's title is empty.
constexpr char kEditor[] = "";
constexpr int kSave = 1456;
constexpr int kShow = 1459;
constexpr int kHalf = 1407;
constexpr int kColour8 = 1003;
constexpr int kDelete = 1408;
constexpr int kBack = 1157;
constexpr int kExit = 1156;
// The key screen's grid while Show lends it to the editor.
constexpr char kShownGrid[] = "Preset keys";

// The key screen's keys, as Show lays the table out there, that show `caption`, left to right.
std::vector<const MapTarget*> shown_keys(const TouchMap& m, const std::string& caption) {
    std::vector<const MapTarget*> keys;
    for (const MapTarget& t : m.targets) {
        std::string c = t.caption;
        c.erase(c.find_last_not_of(' ') + 1);
        if (t.window == kShownGrid && t.kind == "button" && c == caption) keys.push_back(&t);
    }
    std::sort(keys.begin(), keys.end(),
              [](const MapTarget* a, const MapTarget* b) { return a->rect.left() < b->rect.left(); });
    return keys;
}

const MapTarget* editor_button(const TouchMap& m, int id) {
    for (const MapTarget& t : m.targets)
        if (t.window == kEditor && t.kind == "button" && t.id == id) return &t;
    return nullptr;
}

const MapTarget* group_row(const TouchMap& m, const std::string& name) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "row" && t.caption.find("| " + name) != std::string::npos) return &t;
    return nullptr;
}

// The first row shown of an item (not a group): its code, from the row's first cell.
const MapTarget* item_row(const TouchMap& m) {
    for (const MapTarget& t : m.targets) {
        if (t.kind != "row" || t.caption.find('&') != std::string::npos) continue;
        if (std::atoi(t.caption.c_str()) > 0) return &t;
    }
    return nullptr;
}

// The editor's grid: its keys right of the colour buttons, five across (the grid's rows) and
// ten down (its columns).
std::vector<const MapTarget*> editor_grid(const TouchMap& m) {
    const MapTarget* colour = editor_button(m, kColour8);
    if (!colour) return {};
    std::vector<const MapTarget*> cells;
    std::set<int> xs, ys;
    for (const MapTarget& t : m.targets) {
        if (t.window == kEditor && t.kind == "button" && t.rect.left() > colour->rect.right()) {
            cells.push_back(&t);
            xs.insert(t.rect.left());
            ys.insert(t.rect.top());
        }
    }
    if (cells.size() != 50 || xs.size() != 5 || ys.size() != 10) return {};
    std::vector<const MapTarget*> grid(50);
    for (const MapTarget* t : cells) {
        const int row = static_cast<int>(std::distance(xs.begin(), xs.find(t->rect.left())));
        const int column = static_cast<int>(std::distance(ys.begin(), ys.find(t->rect.top())));
        grid[static_cast<std::size_t>(row * 10 + column)] = t;
    }
    return grid;
}

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The caption a key gets from an item row ("code | name | ..."): the name's first 8 characters.
std::string key_caption_of(const MapTarget& item) {
    const std::size_t from = item.caption.find(" | ") + 3;
    return trimmed(item.caption.substr(from, std::min<std::size_t>(8, item.caption.find(" | ", from) - from)));
}

std::string cell_caption(const TouchMap& m, int row, int column) {
    const auto grid = editor_grid(m);
    return grid.empty() ? "?" : trimmed(grid[static_cast<std::size_t>(row * 10 + column)]->caption);
}

std::int32_t record_long(const std::string& record, std::size_t at) {
    return static_cast<std::int32_t>(
        static_cast<std::uint8_t>(record[at]) | static_cast<std::uint8_t>(record[at + 1]) << 8 |
        static_cast<std::uint8_t>(record[at + 2]) << 16 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(record[at + 3])) << 24);
}

}  // namespace presets_on_x

class ManagerPresetsOnX : public SharedDemoSite {};

TEST_F(ManagerPresetsOnX, AnItemAndColour8SavedOnTableOneAndTheKeyScreensGridGivenBack) {
    using namespace presets_on_x;
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const SaleScript manager{"9999", "63", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto prompt = driver->wait_for([](const TouchMap& m) { return m.key("Options~#1") != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Options~#1"))) << diagnostics();
    const auto menu = driver->wait_for([](const TouchMap& m) { return m.button("Edit Presets") != nullptr; });
    ASSERT_TRUE(menu && driver->touch(*menu->button("Edit Presets"))) << diagnostics();

    const auto editor = driver->wait_for([](const TouchMap& m) {
        return group_row(m, "&Burgers") && editor_grid(m).size() == 50 &&
               !m.shows_window("Function CONTROL Dialog");
    });
    keep_screenshot("pelmora_x_manager_presets_editor");
    ASSERT_TRUE(editor && driver->touch(*group_row(*editor, "&Burgers"))) << diagnostics();
    // Table 1's first key is 11001, the CLASSIC burger.
    const auto table = driver->wait_for([](const TouchMap& m) {
        return cell_caption(m, 0, 0) == "CLASSIC" && field_shows(m, "&Burgers  1 Active");
    });
    keep_screenshot("pelmora_x_manager_presets_burgers");
    ASSERT_TRUE(table) << diagnostics();

    // The right half: colour 8 on grid row 2, column 7, then an item there and on row 1, column 1.
    ASSERT_TRUE(driver->touch(*editor_button(*table, kHalf))) << diagnostics();
    const auto right = driver->wait_for([](const TouchMap& m) {
        const MapTarget* half = editor_button(m, kHalf);
        return half && half->caption == "RIGHT";
    });
    ASSERT_TRUE(right) << diagnostics();
    ASSERT_EQ(cell_caption(*right, 1, 1), "") << diagnostics();
    ASSERT_TRUE(driver->touch(*editor_button(*right, kColour8))) << diagnostics();
    ASSERT_TRUE(driver->touch(*editor_grid(*right)[27])) << diagnostics();
    const MapTarget* item = item_row(*right);
    ASSERT_NE(item, nullptr) << diagnostics();
    const std::int32_t code = std::atoi(item->caption.c_str());
    const std::string name = key_caption_of(*item);
    ASSERT_TRUE(driver->touch(*item)) << diagnostics();
    ASSERT_TRUE(driver->touch(*editor_grid(*right)[27])) << diagnostics();
    ASSERT_TRUE(driver->touch(*editor_grid(*right)[11])) << diagnostics();
    const auto edited = driver->wait_for(
        [&](const TouchMap& m) { return cell_caption(m, 2, 7) == name && cell_caption(m, 1, 1) == name; });
    keep_screenshot("pelmora_x_manager_presets_edited");
    ASSERT_TRUE(edited) << diagnostics() << " item " << code << " " << name;

    ASSERT_TRUE(driver->touch(*editor_button(*edited, kSave))) << diagnostics();
    std::string page4;
    ASSERT_TRUE(driver->wait_for([&](const TouchMap&) {
        page4 = stored_record("1401       4          ");
        return page4.size() == 256;
    })) << diagnostics();
    const std::string page1 = stored_record("1401       1          ");
    const std::string page2 = stored_record("1401       2          ");
    ASSERT_EQ(page1.size(), 256u);
    ASSERT_EQ(page2.size(), 256u);
    EXPECT_EQ(record_long(page2, 130), code);  // page '2' entry 27
    EXPECT_EQ(record_word(page4, 176), 8);     // colour entry 77
    EXPECT_EQ(record_long(page1, 86), code);   // page '1' entry 16
    EXPECT_EQ(record_long(page1, 22), 11001);  // the rest as it was
    EXPECT_EQ(record_long(page1, 42), 11026);

    // Show: the editor's grid makes way for the key screen's, which shows the table; a touch
    // there edits it as on the editor's own: Delete and the key of grid row 2 empty it.
    ASSERT_TRUE(driver->touch(*editor_button(*edited, kShow))) << diagnostics();
    const auto shown = driver->wait_for([&](const TouchMap& m) {
        return editor_button(m, kSave) != nullptr && editor_grid(m).empty() &&
               shown_keys(m, name).size() == 2;
    });
    keep_screenshot("pelmora_x_manager_presets_show");
    ASSERT_TRUE(shown) << diagnostics();
    ASSERT_TRUE(driver->touch(*editor_button(*shown, kDelete))) << diagnostics();
    ASSERT_TRUE(driver->touch(*shown_keys(*shown, name).back())) << diagnostics();
    const auto emptied = driver->wait_for([&](const TouchMap& m) { return shown_keys(m, name).size() == 1; });
    keep_screenshot("pelmora_x_manager_presets_show_emptied");
    ASSERT_TRUE(emptied) << diagnostics();
    // Back: the editor's grid again, with the key of row 2, column 7 empty and row 1's kept.
    ASSERT_TRUE(driver->touch(*editor_button(*emptied, kBack))) << diagnostics();
    const auto back = driver->wait_for([&](const TouchMap& m) {
        return editor_grid(m).size() == 50 && cell_caption(m, 2, 7).empty() && cell_caption(m, 1, 1) == name;
    });
    ASSERT_TRUE(back) << diagnostics();
    ASSERT_TRUE(driver->touch(*editor_button(*back, kShow))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) { return shown_keys(m, name).size() == 1; }))
        << diagnostics();

    // Esc: the editor and its grid are gone; the key screen's grid rings the engine's item.
    ASSERT_TRUE(driver->press_key("Escape")) << diagnostics();
    const auto gone = driver->wait_for([](const TouchMap& m) {
        return editor_button(m, kSave) == nullptr && editor_grid(m).empty() &&
               !m.shows_window("Function CONTROL Dialog");
    });
    keep_screenshot("pelmora_x_manager_presets_ended");
    ASSERT_TRUE(gone) << diagnostics();
    ASSERT_TRUE(open_order(*driver, manager)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, manager)) << diagnostics();
    keep_screenshot("pelmora_x_manager_presets_rung");
}

// The editor from start to end by touch alone (no key pressed on a keyboard): opened from the
// manager's menu, a table started from its group row, colour 8 and an item put on cells of the
// left half, SAVE, and Exit touched on the editor. The editor has no field to type in: its keys
// take their captions from the items' names. None of its texts shows cut at the harness's size,
// and the file server holds what was saved. A site of its own: it changes table 1.
using PresetEditorByTouchOnX = PelmoraOnDemoSite;

std::string cut_texts(const TouchMap& m) {
    std::string cut;
    for (const MapTarget& t : m.targets)
        if (t.kind == "cut") cut += "[" + t.window + " " + std::to_string(t.id) + " " + t.caption + "]";
    return cut;
}

TEST_F(PresetEditorByTouchOnX, ATableIsEditedSavedAndLeftByTouchWithItsTextsWhole) {
    using namespace presets_on_x;
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, "9999")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Options~#1")) << diagnostics();
    const auto menu = driver->wait_for([](const TouchMap& m) { return m.button("Edit Presets") != nullptr; });
    ASSERT_TRUE(menu && driver->touch(*menu->button("Edit Presets"))) << diagnostics();
    const auto editor = driver->wait_for([](const TouchMap& m) {
        return group_row(m, "&Burgers") && editor_grid(m).size() == 50 &&
               !m.shows_window("Function CONTROL Dialog");
    });
    keep_screenshot("pelmora_x_preset_editor_by_touch_opened");
    ASSERT_TRUE(editor) << diagnostics();
    EXPECT_EQ(cut_texts(*editor), "");
    ASSERT_TRUE(driver->touch(*group_row(*editor, "&Burgers"))) << diagnostics();
    const auto table = driver->wait_for([](const TouchMap& m) {
        return cell_caption(m, 0, 0) == "CLASSIC" && field_shows(m, "&Burgers  1 Active");
    });
    ASSERT_TRUE(table) << diagnostics();
    EXPECT_EQ(cut_texts(*table), "");

    // Colour 8 on grid row 2, column 7 of the left half; an item on row 1, column 1.
    ASSERT_TRUE(driver->touch(*editor_button(*table, kColour8))) << diagnostics();
    ASSERT_TRUE(driver->touch(*editor_grid(*table)[27])) << diagnostics();
    const MapTarget* item = item_row(*table);
    ASSERT_NE(item, nullptr) << diagnostics();
    const std::int32_t code = std::atoi(item->caption.c_str());
    const std::string name = key_caption_of(*item);
    ASSERT_TRUE(driver->touch(*item)) << diagnostics();
    ASSERT_TRUE(driver->touch(*editor_grid(*table)[11])) << diagnostics();
    const auto edited = driver->wait_for([&](const TouchMap& m) { return cell_caption(m, 1, 1) == name; });
    keep_screenshot("pelmora_x_preset_editor_by_touch_edited");
    ASSERT_TRUE(edited) << diagnostics() << " item " << code << " " << name;
    EXPECT_EQ(cut_texts(*edited), "");

    ASSERT_TRUE(driver->touch(*editor_button(*edited, kSave))) << diagnostics();
    // The table's entries go across a row of ten keys, the left half's five first: grid row r,
    // column c is entry 10 c + r. Page '1' holds entries 0-49, an item number of 4 bytes each
    // from record byte 22; page '4' a colour word each from byte 22.
    std::string page4;
    ASSERT_TRUE(driver->wait_for([&](const TouchMap&) {
        page4 = stored_record("1401       4          ");
        return page4.size() == 256 && record_word(page4, 22 + 2 * 72) == 8;
    })) << diagnostics();
    const std::string page1 = stored_record("1401       1          ");
    ASSERT_EQ(page1.size(), 256u);
    EXPECT_EQ(record_long(page1, 22 + 4 * 11), code);
    EXPECT_EQ(record_long(page1, 22), 11001);  // the rest as it was

    const MapTarget* exit = editor_button(*edited, kExit);
    ASSERT_TRUE(exit) << diagnostics();
    ASSERT_TRUE(driver->touch(*exit)) << diagnostics();
    const auto gone = driver->wait_for([](const TouchMap& m) {
        return editor_button(m, kSave) == nullptr && editor_grid(m).empty() && m.key("Options~#1") != nullptr;
    });
    keep_screenshot("pelmora_x_preset_editor_by_touch_ended");
    ASSERT_TRUE(gone) << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
