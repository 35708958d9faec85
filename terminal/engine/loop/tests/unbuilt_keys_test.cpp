// Keys whose routines later work builds: the seam records the call, the prompt line says "Not
// available yet", and the operator finds the screen as it was: the order open with its check,
// or still signed on at the order-number prompt. Keys whose routines are built go their ways.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/core/unbuilt_notice.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/loop/seam_install.h"

namespace pos::engine {
namespace {

// The prompt lines the window side was sent (top view field 3), oldest first.
std::vector<std::string> prompt_lines(const testing::ScriptedBridge& b) {
    std::vector<std::string> out;
    for (const auto& c : b.calls_of(shell::REQ_TOP_FIELD_TEXT_3)) out.push_back(c.raw.substr(0, kPromptLine));
    return out;
}

std::string padded(const std::string& text) {
    return text + std::string(kPromptLine - text.size(), ' ');
}

std::string key(std::uint8_t k) {
    return std::string(1, static_cast<char>(k));
}

TEST(UnbuiltNotice, TakesThePlaceOfTheNextPromptsMessageOnce) {
    testing::ScriptedBridge bridge;
    testing::FakeEngineClock clock(2024, 3, 1, 10, 0, 0);
    InstalledEngine e(bridge, clock);
    const std::string item_entry = "Item Entry          ";
    e.state.tables.write(Role::kMessages, 634, item_entry.data());
    struct Case {
        std::int16_t width;
        const char* line;  // as the operator reads it
    } cases[] = {
        {5, "xxxxx Not available yet"},
        {12, "xxxxxxxxxxxx Not available yet"},
        // An entry area that leaves too little room gives its end to the notice.
        {14, "xxxxxxxxxxxxxNot available yet"},
        {0, " Not available yet"},
    };
    for (const auto& c : cases) {
        bridge.clear_calls();
        record_unbuilt(e, "tender_payment", {0});
        EXPECT_TRUE(unbuilt_notice_pending(e));
        show_prompt(e, 634, 'x', c.width);
        show_prompt(e, 634, 'x', c.width);
        const auto lines = prompt_lines(bridge);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], padded(c.line)) << c.width;
        // Once shown, the prompt is its own again.
        EXPECT_EQ(lines[1].substr(static_cast<std::size_t>(c.width) + 1, 10), "Item Entry") << c.width;
        EXPECT_FALSE(unbuilt_notice_pending(e));
    }
    // Shown at once over the prompt that stands, its entry area kept.
    bridge.clear_calls();
    show_prompt(e, 634, 'x', 5);
    record_unbuilt(e, "edit_check_lines", {});
    show_unbuilt_notice(e);
    EXPECT_EQ(prompt_lines(bridge).back(), padded("xxxxx Not available yet"));
    EXPECT_FALSE(unbuilt_notice_pending(e));
    EXPECT_EQ(e.seams.log.count("tender_payment"), 4);
    EXPECT_EQ(e.seams.log.count("edit_check_lines"), 1);
}

// The order screen of a terminal without a check service level: its keys are read directly.
class UnbuiltKeysTest : public ItemRoadTest {
  protected:
    UnbuiltKeysTest() {
        engine.state.facility.check_service_level = 0;
        // The terminal's own preset page is its entry screen: its keys are preset keys.
        engine.state.facility.loaded.own_preset_set = 1;
        bridge.stop_after_empty_reads(4);
        set_message(78, "Sending  In Process ");
        // The order-open screen opens one order; when it comes again, the engine ends.
        loop_seams(engine).open_order_screen = [this](Engine& e, std::int16_t mode, std::uint16_t& stop) {
            e.seams.log.record("open_order_screen", {mode});
            if (++orders_opened > 1) stop = 1;
        };
        order_seams(engine).send_order_to_server = [](Engine& e, char mode, std::uint16_t& result) {
            e.seams.log.record("send_order_to_server", {mode});
            result = 0;
        };
        // The tender screen is built (tender_screen_test.cpp); here TOTAL and PRINT stand for keys
        // whose routine is not, as the notice's own behaviour is what these tests show.
        order_seams(engine).tender_payment = [](Engine& e, std::uint16_t& status) {
            record_unbuilt(e, "tender_payment", {status});
        };
        // So does the card tender key (built: cards/tests/card_authorize_test.cpp).
        loop_seams(engine).card_tender_entry = [](Engine& e) { record_unbuilt(e, "card_tender_entry", {}); };
        add_item({"11001", "BURGER", 495}, 1);
        TestItem duplicate{"85011", "*Dup", 0};
        duplicate.function = 11;
        add_item(duplicate, 2);
    }

    // Runs the loop with the keys until the window side closes it (true) or the engine ends.
    bool closed_by_window(const std::string& keys) {
        orders_opened = 0;
        engine.seams.log.clear();
        bridge.clear_calls();
        engine.state.presets.half = 1;
        bridge.type(keys);
        try {
            run_main_loop(engine);
            return false;
        } catch (const shell::engine_abort&) {
            return true;
        }
    }

    int seam(const std::string& name) const { return engine.seams.log.count(name); }

    int orders_opened = 0;
};

TEST_F(UnbuiltKeysTest, AKeyWhoseRoutineIsNotBuiltLeavesTheOrderOpenAndSaysSo) {
    engine.state.functions.previous_order = 1;
    struct Case {
        const char* name;
        std::string keys;
        const char* routine;  // the seam the key reaches
        int lines;            // check lines left
    } cases[] = {
        {"TOTAL", preset(1) + key(18), "tender_payment", 1},
        // PRINT is the operator's entry key: it finishes the order through the tender.
        {"PRINT", preset(1) + key(28), "tender_payment", 1},
        {"card tender", preset(1) + "&", "card_tender_entry", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        EXPECT_TRUE(closed_by_window(c.keys));
        EXPECT_EQ(seam(c.routine), 1);
        EXPECT_EQ(line_count(), c.lines);
        // Still the same order: not sent, the order-open screen not shown again.
        EXPECT_EQ(orders_opened, 1);
        EXPECT_EQ(seam("send_order_to_server"), 0);
        const auto lines = prompt_lines(bridge);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), padded("xxxxx Not available yet"));
        // Back at direct key reading: the last key read found the queue empty.
        EXPECT_EQ(bridge.keys_left(), 0u);
    }
}

// The at sign with nothing typed asks for the quantity of the next item, also after a field's
// entry ended (whose wait swallows an Enter or at sign that comes with the end): the keypad that
// the at sign opened (prompt 1) asks "ENTER Quantity" (prompt 895); cleared, the order goes on and
// the keypad of the order screen asks for the item entry (prompt 634) again.
TEST_F(UnbuiltKeysTest, TheAtSignAsksForTheQuantityAndLeavesNoWindowUp) {
    install_panel_routines(engine);
    for (std::int16_t after_a_field : {0, 1}) {
        SCOPED_TRACE(after_a_field);
        engine.state.check.line_count = 0;
        engine.state.keys.keypad_wait = after_a_field;
        EXPECT_TRUE(closed_by_window(preset(1) + "@" + key(20)));
        EXPECT_EQ(seam("enter_item_lookup_code"), 1);
        EXPECT_EQ(line_count(), 1);
        EXPECT_EQ(orders_opened, 1);
        const auto& calls = bridge.calls();
        const auto window = std::find_if(calls.begin(), calls.end(), [](const auto& c) {
            return c.code == shell::REQ_KEYPAD_SET_MODE && c.value == 1;
        });
        ASSERT_NE(window, calls.end());
        const auto asked = std::find_if(window, calls.end(), [](const auto& c) {
            return c.code == shell::REQ_KEYPAD_SET_MODE && c.value == 895;
        });
        ASSERT_NE(asked, calls.end());
        const auto modes = bridge.calls_of(shell::REQ_KEYPAD_SET_MODE);
        EXPECT_EQ(modes.back().value, 634);
        EXPECT_EQ(engine.state.panels.keypad_open, 1);
        EXPECT_EQ(bridge.keys_left(), 0u);
    }
}

TEST_F(UnbuiltKeysTest, TheNoticeLastsUntilTheNextKeyAndBuiltKeysGoTheirWay) {
    // TOTAL finds no tender screen; the next item is rung as ever and its prompt is the usual one.
    EXPECT_TRUE(closed_by_window(preset(1) + key(18) + preset(1)));
    EXPECT_EQ(line_count(), 2);
    EXPECT_EQ(prompt_lines(bridge).back().substr(0, 16), "xxxxx Item Entry");
    // Send is built: the order goes to the server and the order-open screen comes again.
    engine.state.check.line_count = 0;
    EXPECT_FALSE(closed_by_window(preset(1) + key(18) + key(8)));
    EXPECT_EQ(seam("send_order_to_server"), 1);
    EXPECT_EQ(orders_opened, 2);
    // TOTAL on an empty check is refused with its box, as ever: no routine is asked for.
    engine.state.check.line_count = 0;
    EXPECT_TRUE(closed_by_window(key(18)));
    EXPECT_EQ(seam("tender_payment"), 0);
    EXPECT_EQ(boxes().size(), 1u);
    for (const auto& line : prompt_lines(bridge)) EXPECT_EQ(line.find("Not available"), std::string::npos);
}

TEST_F(UnbuiltKeysTest, OnThePromptLineTheEntryStepComesBackWithTheNotice) {
    engine.state.facility.check_service_level = 1;
    EXPECT_TRUE(closed_by_window(preset(1) + key(18)));
    EXPECT_EQ(seam("tender_payment"), 1);
    EXPECT_EQ(line_count(), 1);
    EXPECT_EQ(orders_opened, 1);
    EXPECT_EQ(prompt_lines(bridge).back(), padded("xxxxxxxxxxxx Not available yet"));
}

// What the order-open screen's own steps find unbuilt is no key's: the first prompt of the order
// is the usual one.
TEST_F(UnbuiltKeysTest, WhatTheOrderStartFindsUnbuiltIsNotShown) {
    loop_seams(engine).open_order_screen = [this](Engine& e, std::int16_t, std::uint16_t& stop) {
        if (++orders_opened > 1) stop = 1;
        std::int16_t chosen = 0;
        choose_open_order(e, chosen);
    };
    EXPECT_TRUE(closed_by_window(""));
    EXPECT_EQ(seam("choose_open_order"), 1);
    EXPECT_EQ(prompt_lines(bridge).back().substr(0, 16), "xxxxx Item Entry");
    EXPECT_FALSE(unbuilt_notice_pending(engine));
}

// The order-open screen with a server that knows operator 1045 (class 1).
class OrderNumberKeysTest : public EngineTest {
  protected:
    OrderNumberKeysTest() {
        bridge.set_host(&peer);
        // An empty key queue lets time pass (a waiting field ends idle) and stops the screen.
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_GET_INPUT_BYTE && b.keys_left() == 0) clock.advance_ms(1000);
        };
        check_seams(engine).stop_requested = [this](Engine&) { return bridge.keys_left() == 0; };
        set_message(62, "Start-SIGN ON entry ");
        set_message(63, "Enter  Order #      ");
        std::string data(234, '\0');
        data.replace(46 - 22, 6, "SMITH ");
        data[74 - 22] = 1;
        data[84 - 22] = 1;  // clocked in
        peer.put("191045            0002", data, 5);
        // The message window as the program has it: an entry that ends closes it.
        engine.seams.hide_keypad = [](Engine& en) { panels::hide_keypad(en); };
    }

    // Prompt lines as built (the typed characters of an entry are sent over their start too).
    int prompts_starting(const std::string& text) const {
        int n = 0;
        for (const auto& line : prompt_lines(bridge)) n += line.compare(0, text.size(), text) == 0;
        return n;
    }
    int prompts_showing(const std::string& text) const {
        int n = 0;
        for (const auto& line : prompt_lines(bridge)) n += line.find(text) != std::string::npos;
        return n;
    }

    testing::OrderPeer peer;
};

TEST_F(OrderNumberKeysTest, KeysThatOpenNoOrderLeaveTheOperatorSignedOnAtThePrompt) {
    struct Case {
        const char* name;
        std::uint8_t key;
        const char* routine;  // the seam the key reaches; nullptr: the order keys do nothing
        const char* said;     // what the prompt says in place of its message once, if anything
    } cases[] = {
        {"Open Order", 19, "choose_open_order", nullptr},
        // The order keys give a server of class 1 no new number; Delivery, with the order lists
        // off on this terminal, says why it opens nothing.
        {"Order#", 31, nullptr, nullptr},
        {"Delivery", 10, nullptr, "Delivery Not Enabled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        engine.seams.log.clear();
        peer.functions.clear();
        bridge.type("1045" + key(c.key) + "12\r");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        // The number typed after the key opens the order: the operator never signed off.
        EXPECT_EQ(stop, 0);
        EXPECT_EQ(std::string(engine.state.order.header + 90, 4), "1045");
        EXPECT_EQ(prompts_starting("xxxx Start-SIGN ON"), 1);
        if (c.routine) {
            EXPECT_EQ(engine.seams.log.count(c.routine), 1);
            EXPECT_EQ(prompts_starting("?????? Not available yet"), 1);
            EXPECT_EQ(prompts_starting("?????? Enter  Order #"), 1);
        } else if (c.said) {
            EXPECT_EQ(prompts_showing("Not available yet"), 0);
            EXPECT_GE(prompts_showing(c.said), 1);  // and on while the number is typed
            EXPECT_EQ(prompts_starting("?????? Enter  Order #"), 1);
        } else {
            EXPECT_EQ(prompts_showing("Not available yet"), 0);
            EXPECT_EQ(prompts_starting("?????? Enter  Order #"), 2);
        }
        // The message window that the key's entry closed comes again with the prompt: the order
        // number's, for its six digits.
        std::vector<std::vector<long>> windows;
        for (const auto& call : engine.seams.log.calls())
            if (call.name == "set_keypad_prompt") windows.push_back(call.args);
        EXPECT_EQ(windows, (std::vector<std::vector<long>>{{4, 62}, {6, 63}, {6, 63}}));
    }
}

TEST_F(OrderNumberKeysTest, ClearOnAnEmptyEntrySignsOffAndTheSignOnShowsItsKeys) {
    // The order screen's keys stand when the screen comes up.
    select_soft_keys(engine, 1);
    bridge.clear_calls();
    bridge.type("1045" + key(20));
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(prompts_starting("xxxx Start-SIGN ON"), 2);
    // Each sign-on wait has its keys: the arrows and CLEAR (help is off), no order keys.
    const auto sets = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS);
    ASSERT_FALSE(sets.empty());
    const std::string first = sets.front().raw.substr(0, kSoftKeyBlockSize);
    EXPECT_EQ(first.find("Help"), std::string::npos);
    EXPECT_NE(first.find(" <<<----  "), std::string::npos);
    EXPECT_EQ(first.find("TOTAL"), std::string::npos);
    EXPECT_EQ(first.find("Send"), std::string::npos);
}

// A line touched on the order list (a press that a closing box let through) ends the number's
// entry; there is no order to take from it at this prompt. The operator stays at the prompt, and
// the touch does not end every entry after it.
TEST_F(OrderNumberKeysTest, ALineTouchedOnTheListAtThePromptIsDropped) {
    int polls = 0;
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() > 0) return;
        ++polls;
        if (polls == 1) b.answer(shell::REQ_GET_SELECTED_LINE, 2);
        if (polls == 3) b.type("12\r");
        clock.advance_ms(1000);
    };
    // Without the drop, every entry would end at once and swallow a key.
    bridge.stop_after_empty_reads(200);
    bridge.type("1045");
    std::uint16_t stop = 9;
    EXPECT_NO_THROW(open_order_screen(engine, 0, stop));
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000012");
    EXPECT_EQ(prompts_starting("xxxx Start-SIGN ON"), 1);
    EXPECT_EQ(engine.state.keys.selected_line, -1);
}

// The table key of the sign-on wait on a terminal without table service: the table's entry
// asks nothing, and the wait starts again.
TEST_F(OrderNumberKeysTest, TheTableKeyOfTheSignOnWaitAsksNothingWithoutTableService) {
    bridge.type(key(29));
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(engine.seams.log.count("enter_table_number"), 1);
    EXPECT_EQ(prompts_starting("xxxx Not available yet"), 0);
    EXPECT_EQ(prompts_starting("    ENTER Bussed"), 0);
    EXPECT_EQ(prompts_starting("xxxx Start-SIGN ON"), 2);
}

}  // namespace
}  // namespace pos::engine
