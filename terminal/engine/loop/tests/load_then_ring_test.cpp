// Program load and item entry on one engine: a scripted site serves the parameter records, a small
// item file and its preset pages; the engine loads them and then rings items through the entry
// step, so the tables and settings the load built are the ones item entry, the check-line writer
// and the totals read.
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/load/item_tables.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/site_host.h"
#include "terminal/engine/loop/loop_seams.h"

namespace pos::engine {
namespace {

using testing::SiteItem;

// A record's 234 data bytes, NUL where no word is given.
std::string words_at(std::initializer_list<std::pair<std::size_t, std::int16_t>> words) {
    std::string data(234, '\0');
    for (auto [offset, value] : words) {
        data[offset - 22] = static_cast<char>(value & 0xFF);
        data[offset - 21] = static_cast<char>((value >> 8) & 0xFF);
    }
    return data;
}

// A preset page of item numbers (32-bit, from the data's start).
std::string preset_page(std::initializer_list<std::int32_t> numbers) {
    std::string data(234, '\0');
    std::size_t at = 0;
    for (std::int32_t n : numbers) {
        platform::put_i32(reinterpret_cast<std::uint8_t*>(data.data()) + at, n);
        at += 4;
    }
    return data;
}

class LoadThenRingTest : public EngineTest {
  protected:
    LoadThenRingTest() {
        bridge.set_host(&site);
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 5);
        site.put("001600", words_at({}), 1);
        // Tax rate 1 (tax class 2, item tax code 1): 8.25 %.
        site.put("001601", words_at({{180, 825}}), 2);
        // Counter terminal with check service, its own preset set 1, option digits all 0.
        std::string terminal = words_at({{172, 1}, {168, 1}});
        std::memcpy(terminal.data() + 82 - 22, "000000000000", 12);
        site.put("17005", terminal, 3);
        // Retail mode: the tax is cut to the cent, over the whole check.
        site.put("001602        05", words_at({{152, 1}, {216, 1}}), 4);
        site.item_file = testing::build_item_file({
            {"1", "FOOD", "", 0},
            {"11", "BURGERS", "&Burgers", 1},
            {"11001", "CLASSIC BURGER", "BURGER", 1, 0, 495, 1},
            {"11002", "FRENCH FRIES", "FRIES", 1, 0, 195, 1},
            {"12", "DRINKS", "&Drinks", 2},
            {"12001", "SODA", "SODA", 2, 0, 100, 0},
            // A special item of kind 5: its group's keys become item group keys.
            {"12002", "DRINK MENU", "DRINKS", 2, 5, 0, 0},
        });
        site.put("1401       1", preset_page({11001, 11002}), 10);
        site.put("1402       1", preset_page({12001}), 11);
        // The order-open screen ends the main loop at once: the items are rung by entry steps.
        loop_seams(engine).open_order_screen = [](Engine&, std::int16_t, std::uint16_t& stop) { stop = 1; };
        run_engine(engine);
        // The main loop shows a preset page, so preset bytes reach the entry as keys.
        engine.state.presets.half = 1;
        bridge.clear_calls();
    }

    ItemStep ring(std::uint8_t key) {
        bridge.type_byte(key);
        return item_entry_step(engine);
    }
    std::string columns(int n, int from, int to) {
        char line[128];
        engine.state.tables.read(Role::kCheckLines, n, line);
        return std::string(line + from - 1, static_cast<std::size_t>(to - from + 1));
    }
    const CheckTotals& totals() const { return engine.state.check_totals.totals; }
    std::string line4() {
        auto calls = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_4);
        return calls.empty() ? std::string() : calls.back().raw.substr(0, 50);
    }

    testing::SiteHost site;
};

TEST_F(LoadThenRingTest, TheLoadedPresetKeysRingItemsIntoTheCheckAndItsTotals) {
    const ItemTables& t = engine.state.items;
    ASSERT_EQ(t.plu_count, 7);
    ASSERT_FALSE(t.incomplete);
    // The preset loader found its codes with item entry's own look-ups, out of look-up mode after.
    EXPECT_EQ(t.preset_layout()[0], 3);
    EXPECT_EQ(t.preset_layout()[1], 4);
    EXPECT_EQ(t.preset_layout()[2], 0);
    EXPECT_EQ(t.preset_group_mode, 0);
    EXPECT_EQ(engine.state.loop.order_key_result, 0);
    EXPECT_EQ(t.first_level_count, 1);
    EXPECT_EQ(t.second_level_count, 2);
    EXPECT_EQ(t.second_level_start[1], 1);

    // Preset 1 (key byte 245) and preset 2 (244).
    ItemStep burger = ring(245);
    EXPECT_EQ(burger.item_outcome, 0);
    ASSERT_TRUE(burger.committed);
    ItemStep fries = ring(244);
    ASSERT_TRUE(fries.committed);
    ASSERT_EQ(engine.state.check.line_count, 2);
    // Code, amount, tax code and the PLU index number, written by hand from the check line.
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_EQ(columns(1, 70, 77), "    4.95");
    EXPECT_EQ(columns(1, 78, 78), "1");
    EXPECT_EQ(columns(1, 123, 126), "0003");
    EXPECT_EQ(columns(2, 31, 35), "11002");
    EXPECT_EQ(columns(2, 70, 77), "    1.95");
    EXPECT_EQ(columns(2, 123, 126), "0004");

    // 6.90 at 8.25 % is 0.56925: cut to 0.56 in retail mode, not rounded to 0.57.
    EXPECT_DOUBLE_EQ(totals().SubTotal, 6.90);
    EXPECT_DOUBLE_EQ(totals().TaxTotal, 0.56);
    EXPECT_DOUBLE_EQ(totals().AmountDue, 7.46);
    std::string line = line4();
    ASSERT_EQ(line.size(), 50u);
    EXPECT_EQ(line.substr(10, 8), "    6.90");
    EXPECT_EQ(line.substr(22, 7), "    .56");
    EXPECT_EQ(line.substr(41, 8), "    7.46");
}

// A manager changes the burger's price in the PLU editor (the chooser's answer 4) from 4.95 to
// 5.25: the file server's item file now carries 5.25, and the next burger rung on this terminal
// costs 5.25 without a restart. 5.25 and 1.95 make 7.20; 8.25 % of it is 0.594, cut to 0.59.
TEST_F(LoadThenRingTest, APriceTheManagerAcceptedInThePluEditorRingsAtOnce) {
    site.item_file = testing::build_item_file({
        {"1", "FOOD", "", 0},
        {"11", "BURGERS", "&Burgers", 1},
        {"11001", "CLASSIC BURGER", "BURGER", 1, 0, 525, 1},
        {"11002", "FRENCH FRIES", "FRIES", 1, 0, 195, 1},
        {"12", "DRINKS", "&Drinks", 2},
        {"12001", "SODA", "SODA", 2, 0, 100, 0},
        {"12002", "DRINK MENU", "DRINKS", 2, 5, 0, 0},
    });
    bridge.answer_always(shell::REQ_MANAGER_FUNCTIONS, 4);
    run_manager_functions(engine, 9);
    EXPECT_EQ(bridge.count(shell::REQ_MANAGER_FUNCTIONS), 1);
    ASSERT_EQ(engine.state.items.plu_count, 7);
    // The load shows the item keys' page again: preset bytes reach the entry as keys.
    engine.state.presets.half = 1;

    ASSERT_TRUE(ring(245).committed);
    ASSERT_TRUE(ring(244).committed);
    ASSERT_EQ(engine.state.check.line_count, 2);
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_EQ(columns(1, 70, 77), "    5.25");
    EXPECT_EQ(columns(2, 70, 77), "    1.95");
    EXPECT_DOUBLE_EQ(totals().SubTotal, 7.20);
    EXPECT_DOUBLE_EQ(totals().TaxTotal, 0.59);
    EXPECT_DOUBLE_EQ(totals().AmountDue, 7.79);
}

TEST_F(LoadThenRingTest, TheLoadedItemGroupKeysRingTheirItems) {
    const ItemTables& t = engine.state.items;
    ASSERT_EQ(t.special_count, 1);
    EXPECT_EQ(t.special[0].entry, 7);
    EXPECT_EQ(t.special[0].group, 2);
    EXPECT_EQ(t.special[0].keys[0], 6);
    EXPECT_EQ(t.special[0].keys[1], 0);

    std::memcpy(engine.state.loop.entry_code, "2     ", 6);
    std::int16_t shown = -1;
    show_item_group_keys(engine, 1, shown);
    ASSERT_EQ(shown, 0);
    // Slot 1 of the group's keys, not preset entry 1.
    ItemStep soda = ring(245);
    ASSERT_TRUE(soda.committed);
    ASSERT_EQ(engine.state.check.line_count, 1);
    EXPECT_EQ(columns(1, 31, 35), "12001");
    EXPECT_EQ(columns(1, 70, 77), "    1.00");
    EXPECT_EQ(columns(1, 78, 78), "0");
    EXPECT_DOUBLE_EQ(totals().SubTotal, 1.00);
    EXPECT_DOUBLE_EQ(totals().TaxTotal, 0.0);
    EXPECT_DOUBLE_EQ(totals().AmountDue, 1.00);
}

// The preset page's units as the last load request carried them: key byte and 8-character
// caption of the unit of layout entry p (the page is built column by column: entry c + 10 r of
// half 1 is unit (c - 1) x 10 + r).
struct PageKey {
    int key;
    std::string caption;
};
PageKey page_key(const std::string& table, int entry) {
    const int unit = (entry - 1) % 10 * 10 + (entry - 1) / 10;
    const std::size_t at = static_cast<std::size_t>(unit) * 19;
    return {static_cast<unsigned char>(table[at]), table.substr(at + 1, 8)};
}

TEST_F(LoadThenRingTest, AnItemGroupHeaderKeyOpensItsGroupsPageAndTheNextOrderStartsOnTheOwnPage) {
    // The terminal's own page (group 1) carries the header of group 2 ("&Drinks", code 12) on
    // entry 11, below the burgers.
    site.put("1401       1", preset_page({11001, 11002, 0, 0, 0, 0, 0, 0, 0, 0, 12}), 10);
    load_item_tables(engine, 2);
    const ItemTables& t = engine.state.items;
    ASSERT_EQ(t.preset_layout()[10], 5) << "the header's index entry";
    EXPECT_EQ(t.preset_group_mode, 0);
    auto shown_page = [&] {
        bridge.clear_calls();
        show_preset_key_page(engine);
        auto sent = bridge.calls_of(shell::REQ_LOAD_PRESET_BUTTONS);
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(bridge.count(shell::REQ_PRESET_PANEL_SHOW), 1);
        return sent.empty() ? std::string() : sent.back().raw;
    };
    std::string page = shown_page();
    EXPECT_EQ(page_key(page, 1).caption, "BURGER  ");
    EXPECT_EQ(page_key(page, 11).caption, "&Drinks ");
    EXPECT_EQ(page_key(page, 11).key, 246 - 11);

    // The header's key names its group; item entry asks for the preset page (outcome 15) and
    // the page is group 2's, whose first key rings the soda.
    ItemStep header = ring(246 - 11);
    EXPECT_EQ(header.item_outcome, 15);
    EXPECT_FALSE(header.committed);
    page = shown_page();
    EXPECT_EQ(page_key(page, 1).caption, "SODA    ");
    EXPECT_EQ(page_key(page, 11).caption, "        ");
    ItemStep soda = ring(245);
    ASSERT_TRUE(soda.committed);
    EXPECT_EQ(columns(1, 31, 35), "12001");
    // Ringing an item of the group shown keeps its page (and its cached build).
    EXPECT_EQ(page_key(shown_page(), 1).caption, "SODA    ");

    // The next order starts on the terminal's own page again, and its first key is the burger.
    start_order_entry(engine);
    page = shown_page();
    EXPECT_EQ(page_key(page, 1).caption, "BURGER  ");
    ItemStep burger = ring(245);
    ASSERT_TRUE(burger.committed);
    EXPECT_EQ(columns(1, 31, 35), "11001");
}

}  // namespace
}  // namespace pos::engine
