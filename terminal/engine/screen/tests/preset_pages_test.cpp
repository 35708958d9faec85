#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/screen/screen_seams.h"

namespace pos::engine {
namespace {

class PresetPagesTest : public ItemRoadTest {
  protected:
    PresetPagesTest() {
        add_item({"11001", "BURGER", 495}, 1);
        add_item({"11002", "FRIES", 195}, 6);
        add_item({"11003", "SHAKE", 250}, 100);
    }

    struct Button {
        long key;
        std::string text;
    };
    std::vector<Button> buttons() const {
        std::vector<Button> out;
        for (const auto& c : engine.seams.log.calls())
            if (c.name == "add_panel_button") out.push_back({c.args[1], c.text});
        return out;
    }

    // The panel table's writer: each button's key code at the next place, as the panel service
    // lays them out.
    void panel_takes_key_codes() {
        screen_seams(engine).add_panel_button = [this](Engine& e, std::int16_t, std::uint8_t key, const char*, std::int16_t) {
            e.state.panels.preset_table[static_cast<std::size_t>(placed_++ % 50 * ButtonPanelEntry::kSize)] = key;
        };
    }

    std::string shown_page(int page_set, int half) {
        engine.state.presets.page_set = static_cast<std::int16_t>(page_set);
        engine.state.presets.half = static_cast<std::int16_t>(half);
        placed_ = 0;
        bridge.clear_calls();
        show_preset_key_page(engine);
        auto sent = bridge.calls_of(shell::REQ_LOAD_PRESET_BUTTONS);
        EXPECT_EQ(sent.size(), 1u);
        std::string keys;
        for (int b = 0; b < 50; ++b)
            keys += static_cast<char>(engine.state.panels.preset_table[static_cast<std::size_t>(b * ButtonPanelEntry::kSize)]);
        return keys;
    }

    int placed_ = 0;
};

TEST_F(PresetPagesTest, EntryOneIsKeyByte245AndIsShown) {
    engine.state.presets.half = kFirstHalf;
    show_preset_key_page(engine);
    std::vector<Button> b = buttons();
    ASSERT_EQ(b.size(), 50u);
    // Column 1 top to bottom: entries 1, 11, 21, ...; then column 2 from entry 2.
    EXPECT_EQ(b[0].key, 245);
    EXPECT_EQ(b[0].text, std::string("11001BURGER  \0", 14));
    EXPECT_EQ(b[1].key, 255);
    EXPECT_EQ(b[1].text, std::string(14, ' '));
    EXPECT_EQ(b[10].key, 255);  // entry 2
    EXPECT_EQ(engine.seams.log.count("show_preset_panel"), 1);
    auto sent = bridge.calls_of(shell::REQ_LOAD_PRESET_BUTTONS);
    ASSERT_EQ(sent.size(), 1u);
    // Entry 1's key byte reaches item entry as the item of entry 1.
    ring(preset(1));
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_EQ(static_cast<unsigned char>(preset(1)[0]), 245);
}

TEST_F(PresetPagesTest, TheSecondHalfCarriesEntriesSixToOneHundred) {
    engine.state.presets.half = kSecondHalf;
    show_preset_key_page(engine);
    std::vector<Button> b = buttons();
    ASSERT_EQ(b.size(), 50u);
    EXPECT_EQ(b[0].key, 240);  // entry 6
    EXPECT_EQ(b[0].text.substr(0, 13), "11002FRIES   ");
    EXPECT_EQ(b[49].key, 146);  // entry 100
    EXPECT_EQ(b[49].text.substr(0, 13), "11003SHAKE   ");
    // Byte 146 is the shift key under key reader options 3 to 7; with options 1 and 2 it is an
    // ordinary key.
    engine.state.facility.key_reader_option = 1;
    ring(preset(100));
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11003");
}

TEST_F(PresetPagesTest, PageIds) {
    struct Case {
        int page_set;
        int half;
        int id;
    } cases[] = {{1, 1, 1}, {1, 2, 2}, {2, 1, 3}, {2, 2, 4}, {100, 2, 200}, {1, 4, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(preset_page_id(c.page_set, c.half), c.id) << c.page_set << "/" << c.half;
}

TEST_F(PresetPagesTest, BuiltPagesAreKeptButAnItemGroupHalfIsNot) {
    panel_takes_key_codes();
    std::string set2_half2 = shown_page(2, kSecondHalf);
    EXPECT_EQ(placed_, 50);
    EXPECT_EQ(static_cast<unsigned char>(set2_half2[0]), 240);
    // Half 4 of set 1 has id 4 too: it is built every time and never replaces page 4.
    std::string set1_half4 = shown_page(1, kItemGroupHalf);
    EXPECT_EQ(placed_, 50);
    EXPECT_EQ(static_cast<unsigned char>(set1_half4[0]), 245);
    EXPECT_EQ(shown_page(1, kItemGroupHalf), set1_half4);
    EXPECT_EQ(placed_, 50);
    // Page 4 comes back from the cache, without reading the index.
    EXPECT_EQ(shown_page(2, kSecondHalf), set2_half2);
    EXPECT_EQ(placed_, 0);
    // The panel's "nothing to do" builds and sends nothing.
    screen_seams(engine).check_preset_page = [](Engine&, std::int16_t& out) { out = 2; };
    bridge.clear_calls();
    show_preset_key_page(engine);
    EXPECT_EQ(bridge.count(shell::REQ_LOAD_PRESET_BUTTONS), 0);
}

TEST_F(PresetPagesTest, AnItemGroupsKeysReplaceThePanel) {
    ItemTables& t = engine.state.items;
    t.special[0].group = 5;
    t.special[1].group = 7;
    t.special[1].keys[0] = 2;  // slot 1: FRIES
    t.special[1].keys[2] = 3;  // slot 3: SHAKE
    std::memcpy(engine.state.loop.entry_code, "7     ", 6);
    std::int16_t shown = -1;
    show_item_group_keys(engine, 1, shown);
    EXPECT_EQ(shown, 0);
    std::vector<Button> b = buttons();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].key, 245);
    EXPECT_EQ(b[1].key, 243);
    EXPECT_EQ(b[1].text.substr(0, 13), "11003SHAKE   ");
    EXPECT_EQ(engine.seams.log.count("show_button_panel"), 1);
    EXPECT_EQ(engine.state.presets.half, kItemGroupHalf);
    EXPECT_EQ(std::string(engine.state.loop.entry_code, 6), "      ");
    // Slot 3's key rings the group's item, not preset entry 3.
    ring(std::string(1, static_cast<char>(243)));
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11003");
    // A group that was not loaded shows nothing.
    engine.seams.log.clear();
    std::memcpy(engine.state.loop.entry_code, "     9", 6);
    show_item_group_keys(engine, 1, shown);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(buttons().empty());
}


// The panel service itself: the buttons land in the table that goes to the window.
class PanelServiceTest : public PresetPagesTest {
  protected:
    PanelServiceTest() {
        install_panel_routines(engine);
        // Palette entry n (from 1) reads 0x100 + n, so a colour names its entry.
        for (std::size_t i = 0; i < engine.state.startup.palette.size(); ++i)
            engine.state.startup.palette[i] = static_cast<std::uint32_t>(0x101 + i);
    }

    struct Unit {
        int key;
        std::string caption;
        std::string count;
        std::uint32_t face;
        std::uint32_t text;
    };
    static Unit unit(const std::string& table, int u) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(table.data()) + u * ButtonPanelEntry::kSize;
        return {p[0], std::string(reinterpret_cast<const char*>(p) + 1, 8), std::string(reinterpret_cast<const char*>(p) + 9, 2),
                platform::get_u32(p + 11), platform::get_u32(p + 15)};
    }
    // The table as the last load request carried it (the bridge keeps the request's first
    // bytes; they must be the table's).
    std::string last_sent() {
        auto sent = bridge.calls_of(shell::REQ_LOAD_PRESET_BUTTONS);
        EXPECT_FALSE(sent.empty());
        const auto& t = engine.state.panels.preset_table;
        std::string table(reinterpret_cast<const char*>(t.data()), t.size());
        if (!sent.empty()) {
            EXPECT_EQ(sent.back().raw, table.substr(0, sent.back().raw.size()));
        }
        return table;
    }
};

constexpr std::uint32_t kWhite = 0x102, kBlack = 0x103, kYellow = 0x106, kRed = 0x108, kBlue = 0x10A, kCyan = 0x10C;

TEST_F(PanelServiceTest, APresetPageGoesToTheWindowWithCaptionsKeysAndColours) {
    add_item({"11004", "COLA", 150}, 2);
    TestItem out{"11005", "PIE", 300};
    out.stock = 1;
    add_item(out, 3);
    engine.state.presets.half = kFirstHalf;
    show_preset_key_page(engine);
    std::string table = last_sent();
    ASSERT_EQ(table.size(), 950u);
    struct Case {
        int place;
        int key;
        const char* caption;
        std::uint32_t face, text;
    } cases[] = {
        {0, 245, "BURGER  ", kBlue, kWhite},   // entry 1
        {1, 255, "        ", 0, 0},            // entry 11: empty
        {10, 244, "COLA    ", kBlue, kWhite},  // entry 2 heads the second row
        {20, 243, "PIE     ", kRed, kWhite},   // entry 3, out of stock
    };
    for (const auto& c : cases) {
        Unit u = unit(table, c.place);
        EXPECT_EQ(u.key, c.key) << c.place;
        EXPECT_EQ(u.caption, c.caption) << c.place;
        EXPECT_EQ(u.count, "  ") << c.place;  // a count would read as a picture number
        if (c.key == 255) continue;
        EXPECT_EQ(u.face, c.face) << c.place;
        EXPECT_EQ(u.text, c.text) << c.place;
    }
    EXPECT_EQ(bridge.count(shell::REQ_PRESET_PANEL_SHOW), 1);
    // The second half starts its table afresh: entry 6 at place 0.
    engine.state.presets.half = kSecondHalf;
    show_preset_key_page(engine);
    table = last_sent();
    EXPECT_EQ(unit(table, 0).key, 240);
    EXPECT_EQ(unit(table, 0).caption, "FRIES   ");
    EXPECT_EQ(unit(table, 49).caption, "SHAKE   ");
}

TEST_F(PanelServiceTest, GroupKeysAreCompactedAndShownWithTheKeypadHidden) {
    ItemTables& t = engine.state.items;
    t.special[0].group = 7;
    t.special[0].keys[1] = 2;  // slot 2: FRIES
    t.special[0].keys[4] = 1;  // slot 5: BURGER
    engine.state.panels.keypad_open = 1;
    std::memcpy(engine.state.loop.entry_code, "     7", 6);
    std::int16_t shown = -1;
    show_item_group_keys(engine, 1, shown);
    EXPECT_EQ(shown, 0);
    std::string table = last_sent();
    EXPECT_EQ(unit(table, 0).key, 244);
    EXPECT_EQ(unit(table, 0).caption, "FRIES   ");
    EXPECT_EQ(unit(table, 0).face, kCyan);
    EXPECT_EQ(unit(table, 0).text, kBlack);
    EXPECT_EQ(unit(table, 1).key, 241);
    EXPECT_EQ(unit(table, 2).key, 255);
    // Keypad away first, then the table, then the grid shown.
    std::vector<std::uint16_t> order;
    for (const auto& c : bridge.calls())
        if (c.code == shell::REQ_KEYPAD_HIDE || c.code == shell::REQ_LOAD_PRESET_BUTTONS ||
            c.code == shell::REQ_PRESET_PANEL_SHOW)
            order.push_back(c.code);
    EXPECT_EQ(order, (std::vector<std::uint16_t>{shell::REQ_KEYPAD_HIDE, shell::REQ_LOAD_PRESET_BUTTONS,
                                                 shell::REQ_PRESET_PANEL_SHOW}));
}

TEST_F(PanelServiceTest, ListButtonsTakeTheEntrysNameAndCountAndStopAtFifty) {
    panels::clear_preset_table(engine);
    char entry[27];
    std::memset(entry, ' ', sizeof entry);
    std::memcpy(entry, "11001 BURGER", 12);
    panels::add_panel_button(engine, panels::kListButton, 245, entry, 3);
    char modifier[14];
    std::memcpy(modifier, "+0047 NO SALT ", 14);
    panels::add_panel_button(engine, panels::kGroupButton, 244, modifier, 0);
    for (int n = 3; n <= 51; ++n) panels::add_panel_button(engine, panels::kListButton, 200, entry, 0);
    panels::show_button_panel(engine);
    std::string table = last_sent();
    EXPECT_EQ(unit(table, 0).caption, "BURGER  ");
    EXPECT_EQ(unit(table, 0).count, "03");
    EXPECT_EQ(unit(table, 0).face, kYellow);
    EXPECT_EQ(unit(table, 0).text, kBlack);
    EXPECT_EQ(unit(table, 1).caption, "NO SALT ");
    EXPECT_EQ(unit(table, 1).face, kYellow);
    EXPECT_EQ(unit(table, 2).count, "  ");
    EXPECT_EQ(unit(table, 49).key, 200);
    EXPECT_EQ(engine.state.panels.next_place, 50);
}

TEST_F(PanelServiceTest, OnlyTheGroupOfTheLastKeyWhenItIsAnotherLoadedGroupReplacesThePage) {
    // The own set (group 1: BURGER on entry 1) and the loaded groups 1 and 3 (FRIES on entry 1).
    ItemTables& t = engine.state.items;
    t.groups[0].number = 1;
    t.groups[0].keys[0] = 1;
    t.groups[1] = t.groups[0];
    t.groups[2].number = 3;
    t.groups[2].keys[0] = 2;
    t.group_count = 2;
    take_own_preset_set(engine);
    struct Case {
        std::int16_t current_group;
        const char* first_key;  // the caption of entry 1 on the page shown
        std::int16_t page_set;
    } cases[] = {
        {0, "BURGER  ", 1},    // no group yet
        {1, "BURGER  ", 1},    // the group shown
        {7, "BURGER  ", 1},    // not a loaded group
        {3, "FRIES   ", 3},    // another loaded group: its keys, its own page ids
        {100, "FRIES   ", 3},  // beyond the page sets
        {3, "FRIES   ", 3},    // again: the page comes from the cache
        {1, "BURGER  ", 1},    // back
    };
    for (const auto& c : cases) {
        engine.state.item.current_group = c.current_group;
        engine.state.presets.half = kFirstHalf;
        bridge.clear_calls();
        show_preset_key_page(engine);
        EXPECT_EQ(unit(last_sent(), 0).caption, c.first_key) << c.current_group;
        EXPECT_EQ(engine.state.presets.page_set, c.page_set) << c.current_group;
        EXPECT_EQ(bridge.count(shell::REQ_PRESET_PANEL_SHOW), 1) << c.current_group;
    }
}

TEST_F(PanelServiceTest, ASuppressedPanelPlacesAndSendsNothing) {
    struct Case {
        const char* what;
        std::int16_t suppression, review, tender;
    } cases[] = {{"prompt suppression", 1, 0, 0}, {"reviewing", 0, 1, 0}, {"tender screen", 0, 0, 1}};
    for (const auto& c : cases) {
        panels::clear_preset_table(engine);
        bridge.clear_calls();
        engine.state.keys.prompt_suppression = c.suppression;
        engine.state.order.review_flag = c.review;
        engine.state.order.tender_mode = c.tender;
        char text[14];
        std::memcpy(text, "11001BURGER  0", 14);
        panels::add_panel_button(engine, panels::kPresetButton, 245, text, 0);
        panels::show_button_panel(engine);
        EXPECT_EQ(bridge.count(shell::REQ_LOAD_PRESET_BUTTONS), 0) << c.what;
        EXPECT_EQ(engine.state.panels.next_place, c.suppression == 1 ? 0 : 1) << c.what;
    }
}

}  // namespace
}  // namespace pos::engine
