// The card reader: handed-over card text, the reader polled once every 1001 calls, the swipe's
// track 2 (its first 40 characters) and the wiped track block, and a reader that cannot be
// unlocked or reports no swipe.
#include "terminal/engine/scanning/card_reader.h"

#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

class CardReaderTest : public EngineTest {
  protected:
    CardReaderTest() {
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_MSR_READ) b.put_bridge_text(block.data(), block.size());
        };
    }
    // The track block of request 25's answer: three lengths, then tracks of 120 bytes.
    void swipe(const std::string& track1, const std::string& track2) {
        block.assign(372, 0);
        auto* b = reinterpret_cast<std::uint8_t*>(block.data());
        platform::put_i32(b, static_cast<std::int32_t>(track1.size()));
        platform::put_i32(b + 4, static_cast<std::int32_t>(track2.size()));
        std::memcpy(block.data() + 12, track1.data(), track1.size());
        std::memcpy(block.data() + 132, track2.data(), track2.size());
    }
    // The call that polls the reader (the counter comes back to 0).
    std::int16_t poll() {
        engine.state.scanner.reader_poll_counter = 1000;
        std::int16_t out = -9;
        read_card_swipe(engine, 0, out);
        return out;
    }
    std::string swiped() const {
        return std::string(engine.state.keys.card_text,
                           static_cast<std::size_t>(engine.state.keys.card_text_count));
    }
    std::string block;
};

TEST_F(CardReaderTest, ASwipeGivesTheFirstFortyCharactersOfTrackTwo) {
    const std::string track2 = ";4111111111111111=25121010000012345678901234567?";
    struct Case {
        std::string track2;
        std::string kept;
    } cases[] = {
        {track2, track2.substr(0, 40)},
        {";12345=99?", ";12345=99?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track2);
        bridge.clear_calls();
        swipe("%B4111111111111111^CARDHOLDER/A^2512?", c.track2);
        bridge.answer(shell::REQ_MSR_ENABLE, 1);
        bridge.answer(shell::REQ_MSR_READ, 1);
        EXPECT_EQ(poll(), 1);
        EXPECT_EQ(swiped(), c.kept);
        EXPECT_EQ(std::string(engine.state.keys.card_text + c.kept.size(), 40 - c.kept.size()),
                  std::string(40 - c.kept.size(), ' '));
        // Unlocked, read once, locked again.
        EXPECT_EQ(bridge.count(shell::REQ_MSR_ENABLE), 1);
        EXPECT_EQ(bridge.count(shell::REQ_MSR_READ), 1);
        EXPECT_EQ(bridge.count(shell::REQ_MSR_DISABLE), 1);
        EXPECT_EQ(engine.state.scanner.reader_enabled, 0);
        // No track is left in the bridge's buffer.
        std::vector<char> left(372);
        bridge.get_bridge_text(left.data(), left.size());
        EXPECT_EQ(std::string(left.begin(), left.end()), std::string(372, '\0'));
    }
}

TEST_F(CardReaderTest, ALockedReaderOrNoSwipeLeavesNothing) {
    swipe("", ";4111111111111111=2512?");
    // Ten unlocks fail: nothing is read.
    bridge.answer_always(shell::REQ_MSR_ENABLE, 0);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(bridge.count(shell::REQ_MSR_ENABLE), 10);
    EXPECT_EQ(bridge.count(shell::REQ_MSR_READ), 0);
    EXPECT_EQ(engine.state.keys.card_text_count, 0);
    // Unlocked, but five polls find no swipe: the reader stays unlocked for the next poll.
    bridge.clear_calls();
    bridge.answer_always(shell::REQ_MSR_ENABLE, 1);
    bridge.answer_always(shell::REQ_MSR_READ, 0);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(bridge.count(shell::REQ_MSR_ENABLE), 1);
    EXPECT_EQ(bridge.count(shell::REQ_MSR_READ), 5);
    EXPECT_EQ(bridge.count(shell::REQ_MSR_DISABLE), 0);
    EXPECT_EQ(engine.state.keys.card_text_count, 0);
    EXPECT_EQ(engine.state.scanner.reader_enabled, 1);
    bridge.clear_calls();
    bridge.answer(shell::REQ_MSR_READ, 3);
    EXPECT_EQ(poll(), 3);
    EXPECT_EQ(bridge.count(shell::REQ_MSR_ENABLE), 0);
    EXPECT_EQ(swiped(), ";4111111111111111=2512?");
}

// The reader is polled on every 1001st call only; card text handed over is taken at once.
TEST_F(CardReaderTest, TheReaderIsPolledOnceEvery1001CallsAndHandedTextComesFirst) {
    bridge.answer_always(shell::REQ_MSR_ENABLE, 1);
    bridge.answer_always(shell::REQ_MSR_READ, 0);
    std::vector<int> polled;
    for (int call = 1; call <= 2002; ++call) {
        const int before = bridge.count(shell::REQ_MSR_READ);
        std::int16_t out = 0;
        read_card_swipe(engine, 1, out);
        if (bridge.count(shell::REQ_MSR_READ) != before) polled.push_back(call);
    }
    EXPECT_EQ(polled, (std::vector<int>{1001, 2002}));
    ScannerState& s = engine.state.scanner;
    std::memset(s.handed_card_text, ' ', sizeof s.handed_card_text);
    std::memcpy(s.handed_card_text, ";6035551234=99?", 15);
    s.handed_card_count = 15;
    bridge.clear_calls();
    std::int16_t out = 0;
    read_card_swipe(engine, 0, out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(swiped(), ";6035551234=99?");
    EXPECT_EQ(s.handed_card_count, 0);
    EXPECT_TRUE(bridge.calls().empty());
}

}  // namespace
}  // namespace pos::engine
