#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/items/modifier_loop.h"
#include "terminal/engine/items/modifier_routines.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {
namespace {

constexpr char kEnter = 13;
constexpr char kClear = 20;

// The modifier loops on an item file with a modifier family: the header "101" (the only
// three-character entry, so the listing of an item "11xxx" offers it alone), ONION without a
// price, BACON at 1.00 and a note item, all also on the modifier page (group 47); group 48 offers
// BACON alone. The burger on preset 1 takes its option byte from the case.
class ModifierLoopTest : public ItemRoadTest {
  protected:
    ModifierLoopTest() {
        install_panel_routines(engine);
        install_modifier_routines(engine);
        set_message(34, "Improper data entry");
        set_message(191, "Modifiers");
        set_message(273, "REQUIRED Modifiers");
        bridge.stop_after_empty_reads(200);
        // The loop's lines as the writer finds them.
        check_seams(engine).enter_items_by_seat = [this](Engine& e) {
            modifiers::enter_items_by_seat(e);
            lines.clear();
            for (int n = 1; n <= e.state.item.modifier_lines; ++n) {
                char m[40];
                e.state.tables.read(Role::kModifierLines, n, m);
                lines.push_back(std::string(m, 8) + "|" + std::string(m + 24, 6));
            }
        };
    }

    void items(int option, std::int32_t forced_price5 = 0, std::int32_t forced_price6 = 0) {
        TestItem header{"101  ", "&Mods", 0};
        header.option = 1;
        const std::int16_t h = add_item(header);
        TestItem onion{"10101", "ONION", 0};
        TestItem bacon{"10102", "BACON", 100};
        TestItem note{"10103", "?NOTE", 0};
        for (TestItem* m : {&onion, &bacon, &note}) m->option = 1;
        const std::int16_t o = add_item(onion);
        const std::int16_t b = add_item(bacon);
        const std::int16_t n = add_item(note);
        TestItem burger{"11001", "BURGER", 895};
        burger.option = option;
        burger.prices[4] = forced_price5;
        burger.prices[5] = forced_price6;
        add_item(burger, 1);
        ItemTables& t = engine.state.items;
        t.third_level[0] = h;
        t.third_level_count = 1;
        t.third_level_start[1] = 1;
        t.special[0].group = 47;
        t.special[0].keys[0] = o;
        t.special[0].keys[1] = b;
        t.special[0].keys[2] = n;
        t.special[1].group = 48;
        t.special[1].keys[0] = b;
        t.special_count = 2;
    }

    // The key of slot k of an item group page, and of key-list entry n.
    static std::string slot(int k) { return std::string(1, static_cast<char>(246 - k)); }
    static std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

    int messages_of(const char* text) {
        int n = 0;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
            if (c.raw.rfind(text, 0) == 0) ++n;
        return n;
    }

    std::vector<std::string> lines;
};

TEST_F(ModifierLoopTest, TheOptionByteDecidesTheLoopAndWhatItTakes) {
    struct Case {
        const char* name;
        int option;
        std::int32_t forced5;
        std::int32_t forced6;
        std::string keys;  // after the burger's preset key
        std::vector<std::string> lines;
        int required_messages;
    } cases[] = {
        {"-1: no loop", -1, 0, 0, "", {}, 0},
        {"1: the one listed family is entered at once, two digits find BACON", 1, 0, 0, "02" + byte(kEnter),
         {"BACON   |  1.00"}, 0},
        {"1: a key-list button", 1, 0, 0, slot(1) + byte(kEnter), {"ONION   |  0.00"}, 0},
        {"1: the page key 142 shows the modifier page", 1, 0, 0, byte(142) + slot(2) + slot(1) + byte(kEnter) + byte(kEnter),
         {"BACON   |  1.00", "ONION   |  0.00"}, 0},
        {"1: seat key 143", 1, 0, 0, byte(143) + byte(kEnter), {"S#03    |  0.00"}, 0},
        {"1: \"+\" takes the last line off", 1, 0, 0, byte(143) + byte(128) + "+" + byte(kEnter), {"S#03    |  0.00"}, 0},
        {"2: Enter asks again, one modifier ends it", 2, 0, 0, byte(kEnter) + byte(142) + slot(1), {"ONION   |  0.00"}, 1},
        {"3: forced groups in turn", 3, 47, 48, slot(1) + slot(1), {"ONION   |  0.00", "BACON   |  1.00"}, 0},
        {"3: after a seat key the same group again", 3, 47, 48, byte(143) + slot(1) + slot(1),
         {"S#03    |  0.00", "ONION   |  0.00", "BACON   |  1.00"}, 0},
        {"3: CLEAR ends", 3, 47, 48, slot(2) + byte(kClear), {"BACON   |  1.00"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.items = ItemTables{};
        engine.state.check.line_count = 0;
        items(c.option, c.forced5, c.forced6);
        bridge.clear_calls();
        lines.clear();
        ring(preset(1) + c.keys);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(messages_of("REQUIRED Modifiers"), c.required_messages);
        EXPECT_EQ(engine.state.loop.seat_or_modifier_loop, 0);
        EXPECT_EQ(bridge.keys_left(), 0u);
        // The item was written with its lines after it, the prices on its amount.
        ASSERT_GE(line_count(), 1);
        EXPECT_EQ(columns(1, 31, 35), "11001");
        const bool bacon = !c.lines.empty() && std::find(c.lines.begin(), c.lines.end(), "BACON   |  1.00") != c.lines.end();
        EXPECT_EQ(columns(1, 70, 77), bacon ? "    9.95" : "    8.95");
        EXPECT_EQ(columns(1, 83, 90), columns(1, 70, 77));
    }
}

// Message 34 throws away the keys typed ahead: the operator's next keys come after it.
TEST_F(ModifierLoopTest, AWrongKeyIsRefusedAndTheLoopGoesOn) {
    for (const std::string& wrong : {std::string("A"), byte(150)}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(wrong[0])));
        engine.state.items = ItemTables{};
        engine.state.check.line_count = 0;
        items(1);
        bool answered = false;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_TOP_FIELD_TEXT_1 && c.raw.rfind("Improper data entry", 0) == 0 && !answered) {
                answered = true;
                b.type(byte(143) + byte(kEnter));
            }
        };
        ring(preset(1) + wrong);
        EXPECT_TRUE(answered);
        EXPECT_EQ(lines, std::vector<std::string>{"S#03    |  0.00"});
        bridge.on_request = nullptr;
    }
}

TEST_F(ModifierLoopTest, AnOptionZeroItemLoopsWhenTypedOrWithTheModKey) {
    struct Case {
        const char* name;
        bool typed;
        bool mod_key;
        bool loops;
    } cases[] = {
        {"typed code", true, false, true},
        {"preset key", false, false, false},
        {"preset key with *Mod", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.items = ItemTables{};
        engine.state.check.line_count = 0;
        items(0);
        engine.state.functions.modifier_mode = c.mod_key ? 1 : 0;
        bridge.clear_calls();
        lines.clear();
        // A typed code leaves the skip-modifiers flag clear (item entry sets it for preset keys).
        auto loop = check_seams(engine).enter_items_by_seat;
        if (c.typed)
            check_seams(engine).enter_items_by_seat = [loop](Engine& e) {
                e.state.item.skip_modifiers = 0;
                loop(e);
            };
        ring(preset(1) + byte(143) + byte(kEnter));
        check_seams(engine).enter_items_by_seat = loop;
        if (!c.loops) {
            EXPECT_EQ(bridge.keys_left(), 2u);
            bridge.type(std::string());
            read_key(engine);
            read_key(engine);
        }
        EXPECT_EQ(lines, c.loops ? std::vector<std::string>{"S#03    |  0.00"} : std::vector<std::string>{});
    }
}

TEST_F(ModifierLoopTest, TheTwentySixthLineEndsTheLoopAndTheTwentyFirstInLongTextMode) {
    for (int long_text : {0, 1}) {
        SCOPED_TRACE(long_text);
        engine.state.items = ItemTables{};
        engine.state.check.line_count = 0;
        engine.state.facility.long_text_modifiers = static_cast<std::int16_t>(long_text);
        items(1);
        const std::size_t limit = long_text ? 21u : 26u;
        std::string keys;
        for (std::size_t i = 0; i <= limit; ++i) keys += byte(143);
        ring(preset(1) + keys);
        EXPECT_EQ(lines.size(), limit);
        // The key after the limit is the main loop's again.
        EXPECT_EQ(bridge.keys_left(), 1u);
        EXPECT_EQ(read_key(engine), 143);
    }
}

TEST_F(ModifierLoopTest, ANoteModifierAsksItsTextAtNoPrice) {
    items(3, 47);
    ring(preset(1) + slot(3) + "NO SALT" + byte(kEnter));
    ASSERT_EQ(lines.size(), 1u);
    char m[40];
    engine.state.tables.read(Role::kModifierLines, 1, m);
    EXPECT_EQ(std::string(m, 24), "NO SALT" + std::string(17, ' '));
    EXPECT_EQ(std::string(m + 24, 6), "  0.00");
}

TEST_F(ModifierLoopTest, AnOptionMinusTwoItemBecomesAMessageLineOfThePrecedingQuantity) {
    items(-2);
    std::memcpy(engine.state.modifiers.combinations.last_item_quantity, "    2.00", 8);
    ring(preset(1));
    const std::string entry = columns(1, 27, 90);
    EXPECT_EQ(entry.substr(18, 1), "m");
    EXPECT_EQ(entry.substr(53, 1), "m");
    EXPECT_EQ(entry.substr(19, 15), "BURGER         ");
    EXPECT_EQ(entry.substr(34, 8), "    2.00");
}

// The change and add loops work on a line of the check.
class ChangeLoopTest : public ModifierLoopTest {
  protected:
    ChangeLoopTest() {
        items(1);
        // The burger with ONION and BACON, as the new-item loop leaves it, and a cola.
        ring(preset(1) + byte(142) + slot(1) + slot(2) + byte(kEnter) + byte(kEnter));
        add_item({"51001", "COLA", 225}, 2);
        ring(preset(2));
    }
};

TEST_F(ChangeLoopTest, ARemovedAndAnAddedModifierReplaceTheItemsLines) {
    ASSERT_EQ(line_count(), 4);  // burger, ONION, BACON ($), cola
    EXPECT_EQ(columns(1, 70, 77), "    9.95");  // BACON's 1.00 on the burger
    engine.state.main_loop.pending_line_edit = 1;
    // Key 10 takes BACON (the last line) off with its price; ONION again from the page.
    bridge.type(byte(10) + byte(142) + slot(1) + byte(kEnter));
    change_items_by_seat(engine);
    ASSERT_EQ(line_count(), 3);
    EXPECT_EQ(columns(1, 31, 35) + columns(1, 80, 80), "11001 ");
    EXPECT_EQ(columns(1, 70, 77), "    8.95");
    EXPECT_EQ(columns(2, 31, 35) + columns(2, 80, 80), "11001m");
    EXPECT_EQ(columns(2, 46, 63), "ONION     ONION   ");
    EXPECT_EQ(columns(3, 31, 35), "51001");
    EXPECT_EQ(bridge.keys_left(), 0u);
}

TEST_F(ChangeLoopTest, VoidSentModifierAndSpecialLinesAreRefusedWithTheCheckUnchanged) {
    set_message(35, "Entry not acceptable");
    put_line(5, "11001", "    1.00", '1');
    put_line(6, "11001", "    1.00", '1');
    put_line(7, "91101", "    1.00", '1');
    std::string l5 = check_line(5);
    l5[29] = 'V';
    engine.state.tables.write(Role::kCheckLines, 5, l5.data());
    std::string l6 = check_line(6);
    l6[27] = 's';
    engine.state.tables.write(Role::kCheckLines, 6, l6.data());
    for (int n : {2, 5, 6, 7}) {
        SCOPED_TRACE(n);
        std::vector<std::string> before;
        for (int k = 1; k <= line_count(); ++k) before.push_back(check_line(k));
        bridge.clear_calls();
        engine.state.main_loop.pending_line_edit = static_cast<std::int16_t>(n);
        change_items_by_seat(engine);
        EXPECT_EQ(messages_of("Entry not acceptable"), 1);
        std::vector<std::string> after;
        for (int k = 1; k <= line_count(); ++k) after.push_back(check_line(k));
        EXPECT_EQ(after, before);
    }
}

TEST_F(ChangeLoopTest, AddPutsModifiersAfterTheLastItemLine) {
    ring(preset(1) + byte(kClear));  // a second burger, no modifiers
    const int burger = line_count();
    bridge.type(byte(143) + byte(kEnter));
    add_items_by_seat(engine);
    ASSERT_EQ(line_count(), burger + 1);
    EXPECT_EQ(columns(burger, 31, 35), "11001");
    EXPECT_EQ(columns(burger + 1, 80, 80), "m");
    EXPECT_EQ(columns(burger + 1, 46, 49), "S#03");
}

// A to-go order (order type '5') on a terminal with the to-go option marks the item "To Go" once
// per loop run, ahead of its modifiers; the add and change loops mark it "ToGo" once the item has
// one line.
TEST_F(ModifierLoopTest, AnItemOfAToGoOrderIsMarkedToGoOncePerRun) {
    set_message(321, "To Go");
    struct Case {
        const char* name;
        int item_option;  // byte 41
        std::int16_t option;
        char order_type;
        std::string keys;
        std::vector<std::string> lines;
        int required_messages;
    } cases[] = {
        {"to go", 1, 1, '5', slot(1) + byte(kEnter), {"To Go   |  0.00", "ONION   |  0.00"}, 0},
        {"once though the loop offers again", 1, 1, '5', byte(142) + slot(2) + slot(1) + byte(kEnter) + byte(kEnter),
         {"To Go   |  0.00", "BACON   |  1.00", "ONION   |  0.00"}, 0},
        {"option off", 1, 0, '5', slot(1) + byte(kEnter), {"ONION   |  0.00"}, 0},
        {"not a to-go order", 1, 1, '1', slot(1) + byte(kEnter), {"ONION   |  0.00"}, 0},
        {"a required modifier is still asked for", 2, 1, '5', byte(kEnter) + byte(142) + slot(1),
         {"To Go   |  0.00", "ONION   |  0.00"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.items = ItemTables{};
        engine.state.check.line_count = 0;
        items(c.item_option);
        bridge.clear_calls();
        engine.state.facility.loaded.option_words[(172 - 150) / 2] = c.option;
        engine.state.order.header[35] = c.order_type;
        lines.clear();
        ring(preset(1) + c.keys);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(messages_of("REQUIRED Modifiers"), c.required_messages);
        EXPECT_EQ(bridge.keys_left(), 0u);
    }
}

TEST_F(ChangeLoopTest, AddMarksAToGoItemToGoOnceItHasALine) {
    ring(preset(1) + byte(kClear));  // a second burger, no modifiers
    const int burger = line_count();
    engine.state.facility.loaded.option_words[(172 - 150) / 2] = 1;
    engine.state.order.header[35] = '5';
    bridge.type(byte(143) + byte(kEnter));
    add_items_by_seat(engine);
    // Two lines without a price share one check line.
    ASSERT_EQ(line_count(), burger + 1);
    EXPECT_EQ(columns(burger + 1, 80, 80), "m");
    EXPECT_EQ(columns(burger + 1, 46, 63), "S#03      ToGo    ");
    EXPECT_EQ(bridge.keys_left(), 0u);
}

// While the loop runs, line 1 and each modifier's row (its columns 31-38) show the item's amount
// with the modifiers taken so far, this one included: BURGER 8.95, BACON 9.95, BACON again 10.95.
// "+" takes the last BACON off and the item goes back to 9.95 (line 1 says so too).
TEST_F(ModifierLoopTest, TheRunningAmountIncludesTheModifierJustTaken) {
    items(1);
    bridge.clear_calls();
    ring(preset(1) + byte(142) + slot(2) + slot(2) + "+" + byte(kEnter) + byte(kEnter));
    std::vector<std::string> rows, line1;
    for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE))
        if (c.text.rfind("BACON", 0) == 0 && c.text.size() >= 38) rows.push_back(c.text.substr(30, 8));
    for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
        if (c.raw.rfind("BURGER", 0) == 0) line1.push_back(c.raw.substr(12, 8));
    EXPECT_EQ(rows, (std::vector<std::string>{"    9.95", "   10.95"}));
    EXPECT_EQ(line1, (std::vector<std::string>{"    9.95", "   10.95", "    9.95"}));
    EXPECT_EQ(lines, std::vector<std::string>{"BACON   |  1.00"});
    EXPECT_EQ(columns(1, 70, 77), "    9.95");
}

}  // namespace
}  // namespace pos::engine
