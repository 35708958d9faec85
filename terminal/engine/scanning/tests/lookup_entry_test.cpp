// The look-up prompt before an item: its prompt and width by the look-up flags, where the
// entered text goes, and what CLEAR and the at sign do; the member savings list.
#include "terminal/engine/scanning/lookup_entry.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

class LookUpPromptTest : public EngineTest {
  protected:
    LookUpPromptTest() {
        set_message(895, "ENTER Quantity");
        set_message(896, "ENTER PLU Code");
        set_message(897, "ENTER UPC Index");
        set_message(898, "ENTER SKU Index");
    }
    void set_flags(int plu, int upc, int sku) {
        engine.state.item.plu_lookup = static_cast<std::int16_t>(plu);
        engine.state.item.upc_lookup = static_cast<std::int16_t>(upc);
        engine.state.item.sku_lookup = static_cast<std::int16_t>(sku);
    }
    std::string flags() const {
        const ItemEntryState& s = engine.state.item;
        return std::to_string(s.plu_lookup) + std::to_string(s.upc_lookup) + std::to_string(s.sku_lookup);
    }
    // Runs the prompt (through the item road's seam) on the keys; the result.
    std::int16_t ask(const std::string& keys) {
        bridge.clear_calls();
        engine.seams.log.clear();
        engine.state.keys.keypad_wait = 0;
        bridge.type(keys);
        std::int16_t result = -1;
        enter_item_lookup_code(engine, result);
        return result;
    }
    std::string prompt_line() const {
        const auto lines = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3);
        return lines.empty() ? "" : lines.front().raw.substr(0, 30);
    }
};

// The prompt: its message after as many places as the field is wide; the last flag set wins.
TEST_F(LookUpPromptTest, ThePromptFollowsTheLastLookUpFlagSet) {
    struct Case {
        int plu, upc, sku;
        std::string prompt;
    } cases[] = {
        {0, 0, 0, "       ENTER Quantity"},        {1, 0, 0, "      ENTER PLU Code"},
        {0, 1, 0, "             ENTER UPC Index"}, {0, 0, 1, "             ENTER SKU Index"},
        {1, 1, 0, "             ENTER UPC Index"}, {1, 1, 1, "             ENTER SKU Index"},
        {1, 0, 1, "             ENTER SKU Index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        set_flags(c.plu, c.upc, c.sku);
        engine.state.keys.current_entry_length = 0;
        EXPECT_EQ(ask("7\r"), 0);
        const std::string shown = prompt_line();
        EXPECT_EQ(shown.substr(0, c.prompt.size()), c.prompt);
        // The keypad asks with the same message.
        const std::int16_t message = c.sku ? 898 : c.upc ? 897 : c.plu ? 896 : 895;
        const auto& calls = engine.seams.log.calls();
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const SeamCall& s) {
            return s.name == "set_keypad_prompt" && s.args.size() == 2 && s.args[1] == message;
        }));
    }
}

TEST_F(LookUpPromptTest, AnIndexBecomesTheTypedEntryAndAQuantityIsPushedBehindIt) {
    KeyEntryState& k = engine.state.keys;
    // A UPC index: the typed entry, the flags stay. (The full field ends the entry.)
    set_flags(0, 1, 0);
    EXPECT_EQ(ask("012345678905"), 0);
    EXPECT_EQ(std::string(k.current_entry, 12), "012345678905");
    EXPECT_EQ(k.current_entry_length, 12);
    EXPECT_EQ(flags(), "010");
    // With digits typed at the order screen it asks nothing.
    engine.state.main_loop.digit_length = 2;
    EXPECT_EQ(ask(""), 0);
    EXPECT_EQ(bridge.count(shell::REQ_TOP_FIELD_TEXT_3), 0);
    engine.state.main_loop.digit_length = -1;
    // Quantities: each one entered moves the one before it to the oldest place, and line 1
    // shows it; the typed entry is empty again.
    set_flags(0, 0, 0);
    k.current_entry_length = 0;
    std::memset(k.long_entry, ' ', sizeof k.long_entry);
    EXPECT_EQ(ask("3\r"), 0);
    EXPECT_EQ(k.current_entry_length, 0);
    EXPECT_EQ(ask("12\r"), 0);
    EXPECT_EQ(bridge.keys_left(), 0u);
    EXPECT_EQ(std::string(k.long_entry, 20), "3         12        ");
    EXPECT_EQ(k.current_entry_length, 0);
    EXPECT_EQ(engine.state.scanner.previous_length, 2);
    const auto line1 = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1);
    ASSERT_FALSE(line1.empty());
    EXPECT_EQ(line1.back().raw.substr(0, 2), "12");
}

// CLEAR (with or without a text typed) and the at sign end the prompt with result 1 and clear
// the three look-up flags; the at sign still pushes a quantity typed before it.
TEST_F(LookUpPromptTest, ClearAndTheAtSignClearTheLookUpFlags) {
    KeyEntryState& k = engine.state.keys;
    const std::string clear(1, 20);
    struct Case {
        std::string keys;
        int plu, upc, sku;
        std::string previous;  // the previous typed text after it
    } cases[] = {
        {clear, 1, 1, 1, "          "},
        {"12" + clear, 0, 1, 0, "          "},
        {"@", 0, 0, 1, "          "},
        {"5@", 0, 0, 0, "5         "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        set_flags(c.plu, c.upc, c.sku);
        k.current_entry_length = 0;
        std::memset(k.long_entry, ' ', sizeof k.long_entry);
        EXPECT_EQ(ask(c.keys), 1);
        EXPECT_EQ(flags(), "000");
        EXPECT_EQ(std::string(k.long_entry + 10, 10), c.previous);
        EXPECT_EQ(bridge.keys_left(), 0u);
    }
}

// The member savings list: one entry per distinct code, with its code record beside it.
class MemberSavingTest : public EngineTest {
  protected:
    MemberSavingTest() { engine.state.facility.totals.member_savings = 1; }
    void scan(const char* code, std::int16_t type = 0) {
        MemberSavingItem& m = engine.state.scanner.member_item;
        m.member_priced = 1;
        std::memcpy(m.text, "CENTSOFF0012", 12);
        m.byte_field = 2;
        std::memcpy(m.count_digits, "003", 3);
        std::memcpy(m.fields, "005001100000", 12);
        m.amount = 75;
        std::memcpy(m.code, code, 12);
        m.code_type = type;
        std::memcpy(m.code_extra, "ABCDE", 5);
        note_member_saving(engine);
    }
    std::string entry(int n) {
        std::uint8_t r[40];
        engine.state.tables.read(Role::kPromotions, n, r);
        return std::string(reinterpret_cast<char*>(r), 40);
    }
    std::string code(int n) {
        std::uint8_t r[40];
        engine.state.tables.read(Role::kMatchCodes, n, r);
        return std::string(reinterpret_cast<char*>(r), 40);
    }
};

TEST_F(MemberSavingTest, EachMemberItemIsListedOnce) {
    scan("012345678905");
    scan("012345678905");
    scan("020123400000", 2);
    scan("020123499999", 2);  // the same price-embedded item: its first 7 characters
    EXPECT_EQ(engine.state.scanner.member_list_count, 2);
    const std::string e = entry(1);
    EXPECT_EQ(e.substr(0, 8), "CENTSOFF");
    EXPECT_EQ(e[8], 2);
    EXPECT_EQ(platform::get_i16(reinterpret_cast<const std::uint8_t*>(e.data()) + 9), 12);
    EXPECT_EQ(e[11], 3);
    EXPECT_EQ(e.substr(12, 12), std::string(12, '\0'));
    EXPECT_EQ(e.substr(24, 12), "005001100000");
    EXPECT_EQ(platform::get_i32(reinterpret_cast<const std::uint8_t*>(e.data()) + 36), 75);
    EXPECT_EQ(code(1).substr(0, 12), "012345678905");
    EXPECT_EQ(code(1).substr(35, 5), "ABCDE");
    EXPECT_EQ(code(2).substr(0, 12), std::string("0201234") + std::string(5, '\0'));
    EXPECT_EQ(entry(3)[0], '\0');
}

// The list keeps 400 entries: a 401st distinct item is not listed.
TEST_F(MemberSavingTest, TheListKeepsFourHundredEntries) {
    char scanned[16];
    for (int n = 1; n <= 401; ++n) {
        std::snprintf(scanned, sizeof scanned, "%012d", 100000 + n);
        scan(scanned);
    }
    EXPECT_EQ(engine.state.scanner.member_list_count, 400);
    EXPECT_EQ(code(400).substr(0, 12), "000000100400");
    EXPECT_EQ(entry(1).substr(0, 8), "CENTSOFF");
}

TEST_F(MemberSavingTest, NothingIsListedWithoutAMemberPriceTheOptionOrWhilePrinting) {
    engine.state.facility.totals.member_savings = 0;
    scan("012345678905");
    engine.state.facility.totals.member_savings = 1;
    engine.state.print.current = 2;
    scan("012345678905");
    engine.state.print.current = 0;
    engine.state.scanner.member_item.member_priced = 0;
    note_member_saving(engine);
    EXPECT_EQ(engine.state.scanner.member_list_count, 0);
    EXPECT_EQ(entry(1)[0], '\0');
}

}  // namespace
}  // namespace pos::engine
