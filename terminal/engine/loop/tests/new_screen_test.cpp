// What the terminal shows once an order is done: the next operator finds the sign-on wait with
// its own keys and no word of the order that went (not its total, not "Sending In Process"), and
// an order opened again starts with an empty totals line. The whole road runs here: the order-open
// screen, the main loop, the send to a scripted order server, and the order-open screen again.
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/core/top_display.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"

namespace pos::engine {
namespace {

class NewScreenTest : public ItemRoadTest {
  protected:
    NewScreenTest() {
        bridge.set_host(&peer);
        engine.state.facility.check_service_level = 0;
        engine.state.facility.loaded.own_preset_set = 1;
        // Each part of a script is typed once the engine waits for keys (the order's opening
        // throws away what was typed ahead); after the last the window side closes the program.
        bridge.stop_after_empty_reads(30);
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() > 0 || later.empty()) return;
            if (++empty_polls < kWaiting) return;
            b.type(later.front());
            later.erase(later.begin());
            empty_polls = 0;
        };
        set_message(62, "Start-SIGN ON entry ");
        set_message(63, "Enter  Order #      ");
        set_message(78, "Sending  In Process ");
        std::string data(234, '\0');
        data.replace(46 - 22, 6, "SMITH ");
        data[74 - 22] = 1;
        data[84 - 22] = 1;  // clocked in
        peer.put("191045            0002", data, 5);
        add_item({"11001", "BURGER", 495}, 1);
    }

    void run(std::vector<std::string> parts) {
        later = std::move(parts);
        empty_polls = 0;
        EXPECT_THROW(run_main_loop(engine), shell::engine_abort);
    }

    std::vector<std::string> texts(shell::RequestCode code, std::size_t width) const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(code)) out.push_back(c.raw.substr(0, width));
        return out;
    }

    static constexpr int kWaiting = 5;
    testing::OrderPeer peer;
    std::vector<std::string> later;
    int empty_polls = 0;
};

TEST_F(NewScreenTest, AfterASendTheSignOnWaitShowsNothingOfTheOrder) {
    run(
        {"1045"
         "12\r",
         preset(1), "\x08"});
    ASSERT_EQ(peer.posted_sets, 1);
    const auto line1 = texts(shell::REQ_TOP_FIELD_TEXT_1, kLine1);
    const auto line4 = texts(shell::REQ_TOP_FIELD_TEXT_4, kLine4);
    const auto prompts = texts(shell::REQ_TOP_FIELD_TEXT_3, kPromptLine);
    // The order had its total on the status line and "Sending In Process" on line 1 ...
    bool total = false;
    for (const auto& l : line4) total = total || l.find("TOTAL") != std::string::npos;
    EXPECT_TRUE(total);
    bool sending = false;
    for (const auto& l : line1) sending = sending || l.find("Sending") != std::string::npos;
    EXPECT_TRUE(sending);
    // ... and the sign-on wait that follows has neither.
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back().substr(0, 24), "xxxx Start-SIGN ON entry");
    EXPECT_EQ(line1.back(), std::string(kLine1, ' '));
    EXPECT_EQ(line4.back(), std::string(kLine4, ' '));
    // The Active panel's item count (its kind-50 button) is gone too.
    std::vector<std::string> counts;
    for (const auto& c : engine.seams.log.calls())
        if (c.name == "update_active_panel" && !c.args.empty() && c.args[0] == 50) counts.push_back(c.text);
    ASSERT_GE(counts.size(), 2u);
    EXPECT_EQ(counts[counts.size() - 2], "   1");
    EXPECT_EQ(counts.back(), "");
    // The keys are the sign-on wait's (the arrows and CLEAR; help is off), not the order screen's.
    const auto keys = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS);
    ASSERT_FALSE(keys.empty());
    const std::string last = keys.back().raw.substr(0, kSoftKeyBlockSize);
    EXPECT_NE(last.find(" <<<----  "), std::string::npos);
    EXPECT_EQ(last.find("Help"), std::string::npos);
    EXPECT_EQ(last.find("TOTAL"), std::string::npos);
}

TEST_F(NewScreenTest, AnOrderOpenedAgainStartsWithAnEmptyTotalsLine) {
    run(
        {"1045"
         "12\r",
         preset(1), "\x08"});
    ASSERT_EQ(peer.posted_sets, 1);
    // The sent order 12 is opened again: its lines stay on the server, and the screen shows no
    // total of any order.
    const std::size_t before = texts(shell::REQ_TOP_FIELD_TEXT_1, kLine1).size();
    run(
        {"1045"
         "12\r"});
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000012");
    EXPECT_EQ(engine.state.check.line_count, 0);
    const auto prompts = texts(shell::REQ_TOP_FIELD_TEXT_3, kPromptLine);
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back().substr(0, 16), "xxxxx Item Entry");
    // What the top view shows now: the last text each line was sent.
    EXPECT_EQ(texts(shell::REQ_TOP_FIELD_TEXT_4, kLine4).back(), std::string(kLine4, ' '));
    const auto line1 = texts(shell::REQ_TOP_FIELD_TEXT_1, kLine1);
    ASSERT_GT(line1.size(), before);
    EXPECT_EQ(line1.back(), std::string(kLine1, ' '));
}

// The clock goes on while the order screen waits for keys, beside the operator and the order's
// number; the message windows are the sign-on wait's (four digits) and the order number's (six),
// and none comes over the order: there the keypad asks for the item entry (message 634).
TEST_F(NewScreenTest, DuringAnOrderTheClockGoesOnWithoutTheSignOnWindow) {
    engine.seams.set_keypad_prompt = [](Engine& en, std::int16_t mode, std::int16_t number) {
        panels::set_keypad_prompt(en, mode, number);
    };
    bridge.stop_after_empty_reads(120);
    run(
        {"1045"
         "12\r"});
    ASSERT_EQ(texts(shell::REQ_TOP_FIELD_TEXT_3, kPromptLine).back().substr(0, 16), "xxxxx Item Entry");
    const auto line2 = texts(shell::REQ_TOP_FIELD_TEXT_2, kLine2);
    ASSERT_FALSE(line2.empty());
    EXPECT_EQ(line2.back(), "1045 SMITH  000012  03/01/24 5 TIME  10:00:00  04 ");
    std::vector<std::string> windows;
    for (const auto& c : bridge.calls_of(shell::REQ_KEYPAD_SET_MODE))
        windows.push_back(std::to_string(c.count) + "/" + std::to_string(c.value));
    EXPECT_EQ(windows, (std::vector<std::string>{"4/62", "6/63", "1/634"}));
}

}  // namespace
}  // namespace pos::engine
