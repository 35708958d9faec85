// The scale weight read on a scripted bridge that plays the window side's scale replies, and the
// weighed item's units prompt taking its quantity from it.
#include "terminal/engine/core/scale_weight.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/check/check_line_display.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

// The scale's replies, one per request 8; an empty one is silence (two zero bytes).
void play_scale(testing::ScriptedBridge& bridge, std::deque<std::string>& replies) {
    bridge.on_request = [&replies](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_READ_SCALE) return;
        std::string reply = replies.empty() ? std::string() : replies.front();
        if (!replies.empty()) replies.pop_front();
        if (reply.empty()) reply.assign(2, '\0');
        b.put_bridge_text(reply.data(), reply.size());
    };
}

std::vector<std::string> repeat(std::vector<std::string> v, int times) {
    std::vector<std::string> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), v.begin(), v.end());
    return out;
}

class ScaleWeightTest : public EngineTest {};

struct ScaleCase {
    const char* name;
    std::int16_t slot;
    std::vector<std::string> replies;
    std::int16_t status;
    std::string weight;  // the first 6 characters on success
    int reads;
    bool failure_box;
};

TEST_F(ScaleWeightTest, ThreeAgreeingReadingsMakeAWeight) {
    std::vector<std::string> changing;
    for (int i = 0; i < 18; ++i) changing.push_back("  1." + std::to_string(10 + i) + "\r\x03");
    const ScaleCase cases[] = {
        {"settling costs one attempt", 3, {"1.20", "1.22", "1.22", "1.22", "1.22", "1.22"}, 1, "  1.22", 6, false},
        {"blanks, digits, a blank and the unit", 3, repeat({"  1.25 LB\r\x03"}, 3), 1, "  1.25", 3, false},
        {"line feeds are skipped", 1, repeat({"\n 2.5\nlb\x03"}, 3), 1, "   2.5", 3, false},
        {"six changing attempts fail", 3, changing, 0, "", 18, true},
        {"silence ends at once", 3, {""}, 0, "", 1, false},
        {"silence after a first reading ends too", 3, {"1.25", ""}, 0, "", 2, false},
        {"a weight of nothing ends at once", 3, {"  0.00 LB\x03"}, 0, "", 1, false},
        {"a reply of no weight characters", 3, {"LB\x03"}, 0, "", 1, false},
        {"no scale: slot 0", 0, {"1.25"}, 0, "", 0, false},
        {"no scale: slot 8", 8, {"1.25"}, 0, "", 0, false},
    };
    load_messages_495_898(engine);
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        engine.state.facility.scale_slot = c.slot;
        std::deque<std::string> replies(c.replies.begin(), c.replies.end());
        play_scale(bridge, replies);
        char weight[kScaleWeightField];
        std::memset(weight, '?', sizeof weight);
        std::int16_t length = -1, status = -1;
        read_scale_weight(engine, weight, length, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(length, c.status == 1 ? 6 : 0);
        if (c.status == 1) {
            EXPECT_EQ(field(weight, 6), c.weight);
        }
        const auto reads = bridge.calls_of(shell::REQ_READ_SCALE);
        EXPECT_EQ(static_cast<int>(reads.size()), c.reads);
        for (const auto& r : reads) EXPECT_EQ(r.count, c.slot);
        // 200 ms between the readings of an attempt.
        const int attempts_done = c.reads / 3;
        EXPECT_GE(bridge.count(shell::REQ_SLEEP_200), attempts_done * 2);
        const bool box = texts_of(shell::REQ_MESSAGE_BOX).find(kScaleReadFailed) != std::string::npos;
        EXPECT_EQ(box, c.failure_box);
    }
}

TEST_F(ScaleWeightTest, TheLastWeightIsKeptForTheDocuments) {
    load_messages_495_898(engine);
    engine.state.facility.scale_slot = 2;
    std::deque<std::string> replies(3, "  1.25 LB\r\x03");
    play_scale(bridge, replies);
    char weight[kScaleWeightField];
    std::int16_t length = 0, status = 0;
    read_scale_weight(engine, weight, length, status);
    ASSERT_EQ(status, 1);
    char record[40];
    engine.state.tables.read(Role::kEntryState, 3, record);
    EXPECT_EQ(field(record, 20), " Scale   1.25#      ");
}

class WeighedItemTest : public ItemRoadTest {
  protected:
    WeighedItemTest() {
        TestItem apples{"11003", "APPLES", 299};
        apples.function = 2;
        add_item(apples, 3);
        TestItem cola{"11004", "COLA", 150};
        add_item(cola, 4);
    }
};

TEST_F(WeighedItemTest, TheUnitsPromptTakesTheScalesWeightOrATypedOne) {
    struct Case {
        const char* name;
        std::int16_t slot;
        std::vector<std::string> replies;
        std::string keys;  // after the preset
        const char* quantity;
        const char* amount;  // 2.99 a unit
        const char* listed;  // the order list's quantity column and the mark after it
    } cases[] = {
        // 1.25 x 2.99 = 3.7375; the weighed rounding adds 0.80 of a cent before it cuts.
        {"the scale's weight", 3, repeat({"  1.25 LB\r\x03"}, 3), "", "    1.25", "    3.74", "  1.25#"},
        // A scale that sends no unit: its CR and ETX end the weight, they add nothing to it.
        {"the weight then CR and ETX", 3, repeat({"1.25\r\x03"}, 3), "", "    1.25", "    3.74", "  1.25#"},
        // 0.50 x 2.99 = 1.495, with the weighed rounding's 0.80 of a cent 1.503: 1.50.
        {"the weight then CR", 3, repeat({"0.50\r"}, 3), "", "     .50", "    1.50", "   .50#"},
        {"a silent scale: typed", 3, {""}, "1.5\r", "    1.50", "    4.49", "  1.50 "},
        {"no scale: typed, nothing asked of it", 0, {}, "1.5\r", "    1.50", "    4.49", "  1.50 "},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        engine.state.facility.scale_slot = c.slot;
        std::deque<std::string> replies(c.replies.begin(), c.replies.end());
        play_scale(bridge, replies);
        ring(preset(3) + c.keys);
        ASSERT_EQ(line_count(), ++n);
        // The mark stands beside the weight, which keeps every digit.
        EXPECT_EQ(columns(n, 61, 68), c.quantity);
        EXPECT_EQ(columns(n, 70, 77), c.amount);
        EXPECT_EQ(format_list_line(check_line(n).data()).substr(15, 7), c.listed);
        EXPECT_EQ(bridge.count(shell::REQ_READ_SCALE), c.slot ? static_cast<int>(c.replies.size()) : 0);
    }
    // An item after a weighed one is not marked as weighed.
    bridge.clear_calls();
    ring(preset(4));
    ASSERT_EQ(line_count(), ++n);
    EXPECT_EQ(format_list_line(check_line(n).data()).substr(15, 7), "  1.00 ");
}

}  // namespace
}  // namespace pos::engine
