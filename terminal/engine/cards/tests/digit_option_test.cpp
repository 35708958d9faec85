// The nine-way option panel of the guest count and the entry step: the current value's group
// marked, a digit or CLEAR taken, any other key opening the options window again.
#include "terminal/engine/cards/digit_option.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_menus.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

class DigitOptionTest : public EngineTest {
  protected:
    DigitOptionTest() { bridge.stop_after_empty_reads(20); }

    // Whether the unit of panel slot (1-12) is drawn inverted.
    bool inverted(int slot) const {
        const std::uint8_t* unit = engine.state.check_options.panel + (slot - 1) * 19;
        return platform::get_u32(unit + 11) == kOptionFaceColour &&
               platform::get_u32(unit + 15) == kOptionTextColour;
    }
};

TEST_F(DigitOptionTest, TheCurrentGroupIsMarkedAndADigitOrClearIsTaken) {
    struct Case {
        char current;
        std::string keys;
        char chosen;
        int marked_first;  // the first slot of the marked digits
        int windows;       // the options window shown again for other keys
    } cases[] = {
        {'2', "7", '7', 2, 0},
        {'5',
         "A\x0d"
         "3",
         '3', 6, 2},
        {'9', "\x14", 20, 10, 0},
        {' ', "1", '1', 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.current) + c.keys);
        bridge.clear_calls();
        bridge.type(c.keys);
        char digit = c.current;
        // The hook the guest count and the entry step call.
        choose_digit_option(engine, &digit);
        EXPECT_EQ(digit, c.chosen);
        for (int slot = 1; slot <= 12; ++slot) {
            const bool digit_of_group = slot >= c.marked_first && slot < c.marked_first + 3;
            EXPECT_EQ(inverted(slot), digit_of_group) << slot;
        }
        ASSERT_EQ(bridge.count(shell::REQ_LOAD_EDITS_BUTTONS), 1);
        EXPECT_EQ(bridge.calls_of(shell::REQ_LOAD_EDITS_BUTTONS)[0].raw.substr(20, 10), "Ck # 1 set");
        EXPECT_EQ(bridge.count(shell::REQ_EDITS_PANEL_SHOW), 1 + c.windows);
        EXPECT_EQ(bridge.count(shell::REQ_EDITS_PANEL_HIDE), 1);
        EXPECT_EQ(bridge.calls().back().code, shell::REQ_EDITS_PANEL_HIDE);
    }
}

// A line picked in the list is no answer: the wait goes on to the digit.
TEST_F(DigitOptionTest, AListPickRestartsTheWait) {
    bridge.answer(shell::REQ_GET_SELECTED_LINE, 3);
    bridge.type(
        "\xff"
        "4");
    char digit = '1';
    choose_digit_option(engine, &digit);
    EXPECT_EQ(digit, '4');
    EXPECT_EQ(engine.state.keys.selected_line, -1);
}

}  // namespace
}  // namespace pos::engine
