// The out-of-stock list "008881": codes from byte 22 six apart, each slot's index entry from 202,
// the changed mark at 254; the editor of back-office choice 2 and the "86" mode's toggle.
#include "terminal/engine/backoffice/item_code_list.h"

#include "terminal/engine/backoffice/tests/back_office_fixture.h"
#include "terminal/engine/items/item_road.h"

namespace pos::engine {
namespace {

class ItemCodeListTest : public BackOfficeTest {
  protected:
    ItemCodeListTest() {
        add_item("11001", "CLASSIC ");  // entry 1
        add_item("11002", "DELUXE  ");  // entry 2
        add_item("12001", "FRIES   ");  // entry 3
        add_item("*Tim ", "TIMECLK ");  // entry 4
        engine.state.terminal.number = 4;
    }
    // A stored list holding 11002 in slot 1 (entry 2), the rest blank, mark 5; the item marked
    // as the sign-on's refresh marks it.
    void store_list(int filled = 1) {
        char index[16];
        engine.state.tables.read(Role::kPluIndex, 2, index);
        index[13] = 1;
        engine.state.tables.write(Role::kPluIndex, 2, index);
        std::string data(234, '\0');
        std::memset(data.data(), ' ', 120);
        for (int s = 0; s < filled; ++s) {
            data.replace(static_cast<std::size_t>(6 * s), 5, "11002");
            put16(data, 202 + 2 * s, 2);
        }
        put16(data, 254, 5);
        peer.put("008881", data, 12);
    }
    std::string slots(int n) const { return bytes("008881", 22, 6 * n); }
    void edit(const std::string& keys) {
        bridge.type(keys);
        edit_item_code_list(engine);
    }
};

TEST_F(ItemCodeListTest, AListedCodeIsRemovedAndReturnsInTheFirstBlankSlot) {
    store_list();
    edit(
        "11001"
        "11002"
        "11002"
        "\r");
    // 11001 went into the first blank slot (2); 11002 left slot 1 and came back into it.
    EXPECT_EQ(slots(3), "11002 11001       ");
    EXPECT_EQ(word("008881", 202), 2);
    EXPECT_EQ(word("008881", 204), 1);
    EXPECT_EQ(word("008881", 254), 1);
    EXPECT_EQ(bytes("008881", 142, 60), std::string(60, '\0'));
    EXPECT_EQ(stock(1), 1);
    EXPECT_EQ(stock(2), 1);
    EXPECT_EQ(stock(3), '0');
    // Each change lists the list again: code at 0, name at 8.
    const auto lines = listed(16);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "11001   CLASSIC ");
}

TEST_F(ItemCodeListTest, RemovingUnmarksTheItemAndBlanksItsSlot) {
    store_list();
    edit("11002\r");
    EXPECT_EQ(slots(1), "      ");
    EXPECT_EQ(word("008881", 202), 0);
    EXPECT_EQ(stock(2), 0);
    EXPECT_EQ(word("008881", 254), 1);
}

// Codes that cannot be added: told by a box, the stored list stays as it was.
TEST_F(ItemCodeListTest, ACodeThatCannotBeAddedIsRefusedAndTheListKept) {
    struct Case {
        const char* what;
        int filled;
        const char* code;
        const char* box;
    } cases[] = {
        {"a 21st code", 20, "11001", "Entry not acceptable"},
        {"a code that is no item", 1, "99999", "PLUcode not in table"},
    };
    for (const auto& c : cases) {
        store_list(c.filled);
        const auto before = peer.record("008881");
        bridge.clear_calls();
        // The refusal's message throws away the keys typed ahead: Enter follows the box.
        bridge.on_request = [](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code == shell::REQ_MESSAGE_BOX) b.type("\r");
        };
        edit(c.code);
        EXPECT_EQ(peer.record("008881"), before) << c.what;
        ASSERT_EQ(bridge.count(shell::REQ_MESSAGE_BOX), 1) << c.what;
        EXPECT_EQ(bridge.calls_of(shell::REQ_MESSAGE_BOX)[0].text.substr(0, 20), c.box) << c.what;
        EXPECT_EQ(stock(1), '0') << c.what;
    }
}

TEST_F(ItemCodeListTest, OnlyEnterOrClearOnAnEmptyEntryWritesTheList) {
    struct Case {
        const char* what;
        std::string keys;
        bool written;
    } cases[] = {
        {"Enter", "11001\r", true},
        {"CLEAR on an empty entry", std::string("11001") + kClearKey, true},
        {"CLEAR after some digits", std::string("11001") + "12" + kClearKey, false},
    };
    for (const auto& c : cases) {
        store_list();
        edit(c.keys);
        EXPECT_EQ(slots(2) == "11002 11001 ", c.written) << c.what;
    }
}

TEST_F(ItemCodeListTest, AMissingListIsCreatedAsANewRecord) {
    edit(kClearKey);
    ASSERT_TRUE(peer.has("008881"));
    EXPECT_EQ(slots(20), std::string(120, ' '));
    EXPECT_EQ(bytes("008881", 142, 114), std::string(114, '\0'));
}

TEST_F(ItemCodeListTest, ShowListsEachFilledSlotWithItsName) {
    store_list(2);
    show_item_code_list(engine);
    const auto lines = listed(16);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "11002   DELUXE  ");
}

// The "86" mode on an empty check: an entered item goes on or off the list.
TEST_F(ItemCodeListTest, TheEightySixModeTogglesAnEnteredItem) {
    store_list();
    engine.state.item.out_of_stock_edit = 1;
    struct Case {
        const char* code;
        int lines;
        std::int16_t handled;
        const char* slots;
    } cases[] = {
        {"11001", 0, 1, "11002 11001 "},  // added
        {"11002", 0, 1, "      11001 "},  // removed (its flag is 1)
        {"11002", 0, 1, "11002 11001 "},  // back in the first blank slot
        {"*Tim ", 0, 0, "11002 11001 "},  // a special function is no item of the list
        {"11001", 2, 0, "11002 11001 "},  // lines on the check: rung up as ever
    };
    for (const auto& c : cases) {
        std::memcpy(engine.state.item.digits, c.code, 5);
        engine.state.check.line_count = static_cast<std::int16_t>(c.lines);
        std::int16_t handled = 0;
        toggle_item_code_list_entry_run(engine, handled);
        EXPECT_EQ(handled, c.handled) << c.code;
        EXPECT_EQ(slots(2), c.slots) << c.code;
    }
    EXPECT_EQ(word("008881", 254), 1);
    EXPECT_EQ(stock(1), 1);
    EXPECT_EQ(stock(2), 1);
    EXPECT_EQ(stock(4), '0');
}

// As the order screen commits an entered item: in the "86" mode on an empty check the item goes
// on the list and no line is written.
TEST_F(ItemCodeListTest, ACommittedItemInTheEightySixModeGoesOnTheListInsteadOfTheCheck) {
    store_list();
    engine.state.item.out_of_stock_edit = 1;
    std::memcpy(engine.state.item.digits, "11001", 5);
    commit_item_entry(engine);
    EXPECT_EQ(slots(2), "11002 11001 ");
    EXPECT_EQ(engine.state.check.line_count, 0);
    EXPECT_EQ(engine.seams.log.count("add_check_line"), 0);
}

TEST_F(ItemCodeListTest, OutsideTheEightySixModeNothingIsToggled) {
    store_list();
    std::memcpy(engine.state.item.digits, "11001", 5);
    std::int16_t handled = 0;
    toggle_item_code_list_entry_run(engine, handled);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(slots(2), "11002       ");
}

}  // namespace
}  // namespace pos::engine
