#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/items/combining.h"
#include "terminal/engine/items/modifier_routines.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/check/check_seams.h"

namespace pos::engine {
namespace {

// The check-line writer with the combine option on and the built combining routine behind it.
// Entries are put together by hand (the item entry's part is other tests'), so that a case says
// only its item, amount, quantity and modifiers.
class CombiningTest : public ItemRoadTest {
  protected:
    CombiningTest() {
        install_modifier_routines(engine);
        engine.state.facility.combine_option = 1;
        check_seams(engine).enter_items_by_seat = [](Engine&) {};
        check_seams(engine).show_check_line = [this](Engine&, const char* line) { shown.emplace_back(line, 128); };
    }

    struct Modifier {
        std::string name;
        std::string price6 = "      ";
    };

    // One item line (amount "$$$$$.$$", quantity "qqqqq.qq" or blank) and its modifiers.
    std::int16_t add(const std::string& code, const std::string& amount8, const std::vector<Modifier>& mods = {},
                     const std::string& quantity8 = "        ") {
        ItemEntryState& s = engine.state.item;
        std::memset(s.entry, ' ', sizeof s.entry);
        s.entry[ItemEntryRecord::kCount] = '1';
        std::memcpy(s.entry + ItemEntryRecord::kCode, code.data(), 5);
        std::memcpy(s.entry + ItemEntryRecord::kDescription, "ITEM    ", 8);
        std::memcpy(s.entry + ItemEntryRecord::kQuantity, quantity8.data(), 8);
        std::memcpy(s.entry + ItemEntryRecord::kAmount, amount8.data(), 8);
        std::memcpy(s.entry + ItemEntryRecord::kAmountCopy, amount8.data(), 8);
        s.entry[ItemEntryRecord::kTaxDigit] = '1';
        for (std::size_t i = 0; i < mods.size(); ++i) {
            char m[40];
            std::memset(m, ' ', sizeof m);
            std::memcpy(m, mods[i].name.data(), mods[i].name.size());
            std::memcpy(m + 24, mods[i].price6.data(), 6);
            engine.state.tables.write(Role::kModifierLines, static_cast<int>(i + 1), m);
        }
        s.modifier_lines = static_cast<std::int16_t>(mods.size());
        std::int16_t written = 0;
        add_check_line(engine, written);
        return written;
    }

    std::string item(int n) { return columns(n, 31, 35); }
    std::string type(int n) { return columns(n, 80, 80); }
    std::string quantity(int n) { return columns(n, 61, 68); }
    std::string amount(int n) { return columns(n, 70, 77); }
    std::vector<std::string> boxes_of(const char* text) {
        std::vector<std::string> out;
        for (const auto& b : boxes())
            if (b.rfind(text, 0) == 0) out.push_back(b);
        return out;
    }

    std::vector<std::string> shown;
};

TEST_F(CombiningTest, TheSameItemWithTheSameModifiersInAnyOrderJoinsItsLine) {
    add("11001", "    8.95", {{"ONION"}, {"BACON", "  1.00"}});
    add("11001", "    8.95", {{"BACON", "  1.00"}, {"ONION"}});
    add("51001", "    2.25");
    // One burger of quantity 2.00 with the amounts summed and one set of modifier lines, the cola.
    ASSERT_EQ(line_count(), 4);
    EXPECT_EQ(item(1), "11001");
    EXPECT_EQ(quantity(1), "    2.00");
    EXPECT_EQ(amount(1), "   17.90");
    EXPECT_EQ(columns(1, 83, 90), "   17.90");
    EXPECT_EQ(type(2), "m");
    EXPECT_EQ(type(3), "m");
    EXPECT_EQ(item(4), "51001");
    EXPECT_EQ(engine.state.modifiers.combinations.count, 2);
    // The check was listed again after the merge: cleared, then its lines.
    EXPECT_GE(bridge.count(shell::REQ_LIST_CLEAR), 1);
}

TEST_F(CombiningTest, WhatKeepsLinesApart) {
    struct Case {
        const char* name;
        std::vector<Modifier> second;
        std::string second_amount;
        int lines;  // after the second entry and a closing item
    } cases[] = {
        {"a third modifier", {{"ONION"}, {"BACON", "  1.00"}, {"CHEESE", "  0.75"}}, "    8.95", 3 + 4 + 1},
        {"one modifier less", {{"ONION"}}, "    8.95", 3 + 2 + 1},
    };
    for (const auto& c : cases) {
        engine.state.check.line_count = 0;
        add("11001", "    8.95", {{"ONION"}, {"BACON", "  1.00"}});
        add("11001", c.second_amount, c.second);
        add("51001", "    2.25");
        EXPECT_EQ(line_count(), c.lines) << c.name;
        EXPECT_EQ(quantity(1), "        ") << c.name;
    }
}

// A held item (the line editor's hold: 'H' in column 30) waits for a later send; the same item
// entered again is a line of its own, which the next send takes to the kitchen.
TEST_F(CombiningTest, AnItemEnteredAgainNeverJoinsAHeldLine) {
    add("11001", "    8.95");
    std::string line = check_line(1);
    line[29] = 'H';
    engine.state.tables.write(Role::kCheckLines, 1, line.data());
    add("11001", "    8.95");
    add("51001", "    2.25");
    ASSERT_EQ(line_count(), 3);
    EXPECT_EQ(columns(1, 30, 30), "H");
    EXPECT_EQ(amount(1), "    8.95");
    EXPECT_EQ(item(2), "11001");
    EXPECT_EQ(columns(2, 30, 30), " ");
    EXPECT_EQ(amount(2), "    8.95");
}

TEST_F(CombiningTest, WeighedQuantitiesAddWithTheirDecimals) {
    add("41001", "    3.00", {}, "    1.50");
    add("41001", "    3.00", {}, "    1.50");
    add("51001", "    2.25");
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(quantity(1), "    3.00");
    EXPECT_EQ(amount(1), "    6.00");
}

TEST_F(CombiningTest, ReturnModeReEntryVoidsTheEarlierLineAndAnItemNotOnTheCheckIsRefused) {
    add("11001", "    8.95", {{"ONION"}});
    engine.state.tender_options.flags[kOptionReturn - 1] = 1;
    add("11001", "   -8.95", {{"ONION"}});
    add("51001", "    2.25");  // not on the check: refused
    engine.state.tender_options.flags[kOptionReturn - 1] = 0;
    add("61001", "    6.50");
    EXPECT_EQ(columns(1, 30, 30), "V");
    EXPECT_EQ(quantity(1), "    0.00");
    EXPECT_EQ(amount(1), "        ");
    EXPECT_EQ(boxes_of(modifiers::kNoDeleteMatch).size(), 1u);
    for (int n = 1; n <= line_count(); ++n) EXPECT_NE(item(n), "51001") << n;
    EXPECT_EQ(item(line_count()), "61001");
}

TEST_F(CombiningTest, ANinthModifierAndAModifierFirstAreRefused) {
    std::vector<Modifier> nine;
    for (int i = 1; i <= 9; ++i) nine.push_back({"MOD" + std::to_string(i), "  0.10"});
    add("11001", "    8.95", nine);
    EXPECT_EQ(line_count(), 1 + 8);
    EXPECT_EQ(boxes_of(modifiers::kModifiersLimited).size(), 1u);

    engine.state.check.line_count = 0;
    std::int16_t result = 0;
    modifiers::enter_item_modifiers(engine, modifiers::kCombineReset, result);
    put_line(1, "11001", "    0.50", '0', 'm');
    modifiers::enter_item_modifiers(engine, modifiers::kCombineRegister, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(line_count(), 0);
    EXPECT_EQ(boxes_of(modifiers::kModifierFirst).size(), 1u);
}

TEST_F(CombiningTest, ReorderSortsByItemNumberAndKeepsOnlyTheLast8910Line) {
    engine.state.facility.combine_option = 0;  // the lines as written, unmerged
    add("51001", "    2.25");
    add("89100", "    0.00");
    add("11001", "    8.95", {{"ONION", "  0.50"}});
    add("89100", "    0.00");
    add("21001", "   11.00");
    add("11001", "    8.95", {{"ONION", "  0.50"}});
    engine.state.facility.combine_option = 1;
    reorder_check_items(engine);
    std::vector<std::string> items;
    for (int n = 1; n <= line_count(); ++n) items.push_back(item(n) + type(n) + columns(n, 30, 30));
    // The two burgers merged with their one modifier line; of the "8910" lines the earlier one
    // turned void and was left out.
    EXPECT_EQ(items, (std::vector<std::string>{"11001  ", "11001m ", "21001  ", "51001  ", "89100  "}));
    EXPECT_EQ(quantity(1), "    2.00");
}

}  // namespace
}  // namespace pos::engine
