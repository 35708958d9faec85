// The engine's card terminal exchange end to end: the engine's requests 11 and 10 carried to the
// terminal's own port slots (as the window side carries them), the slot led to devicesim's card
// terminal on a pseudo-terminal. What the card terminal receives is the framed message, and what
// it answers is what the exchange keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/engine/cards/card_terminal.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/shell/devices/port_slots.h"
#include "tools/devicesim/device_site.h"

namespace pos::engine {
namespace card_terminal_exchange_test {

class NoPause : public shell::DevicePause {
  public:
    void pause_ms(int) override {}
};

constexpr useconds_t kEmptyReadPauseUs = 50000;
// Only a card terminal that never reads its line runs into it.
constexpr int kCardTakesLimitMs = 60000;
const std::string kOld = "OLD" + std::string(37, '.');
const std::string kKept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";

class CardTerminalExchangeTest : public EngineTest {
  protected:
    void SetUp() override {
        std::ostringstream out;
        ASSERT_TRUE(sim.start(out)) << sim.error();
        engine.state.cards.terminal.port = 2;
        // The window side's part: the printer index, request 11 (marked: the answering device on
        // the index's slot) and request 10's reply line.
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_SET_PRINTER_INDEX)
                printer_index = platform::get_i16(reinterpret_cast<const std::uint8_t*>(c.raw.data()));
            if (c.code == shell::REQ_PRINT &&
                (c.value & shell::kPrintMarkMask) == shell::kPrintToAnsweringDevice) {
                const std::string text = c.raw.substr(0, c.value & 0xFF);
                shell::PrintStatus status;
                slots.Print(shell::kAnsweringDeviceIndexBase + printer_index,
                            {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, status);
                if (!status.failed) sent_to_card += text.size();
            }
            if (c.code != shell::REQ_READ_COM) return;
            slots.ReadComReply(c.count, b.bridge_text());
            if (b.bridge_text().text_length() != 0) return;
            // The engine's pause between polls passes on a pinned clock: the window side's read
            // takes it in real time. Before it, the card terminal has taken every byte sent to it
            // and so has written its answer (it answers as it takes a message), however busy the
            // machine: the polls only wait for the line to carry it.
            EXPECT_TRUE(testsupport::poll_for(
                [this] { return sim.card()->received().size() >= sent_to_card; }, kCardTakesLimitMs));
            ::usleep(kEmptyReadPauseUs);
        };
    }

    void keep(std::int16_t status, const std::string& data) {
        keep_card_terminal_status(engine, status);
        keep_card_terminal_data(engine, data.data());
    }
    std::string kept_data() {
        char d[40];
        read_kept_card_terminal_data(engine, d);
        return std::string(d, 40);
    }
    // The messages the card terminal received since the last call.
    std::string received() {
        const std::string all = sim.card()->received();
        std::string fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    }
    // Frames and exchanges `message` in `mode`; the reply in `reply`.
    std::int16_t exchange(const std::string& message, std::int16_t mode, std::string& reply) {
        char buffer[120];
        std::memset(buffer, 0, sizeof buffer);
        std::memcpy(buffer, message.data(), message.size());
        std::int16_t count = static_cast<std::int16_t>(message.size());
        frame_card_terminal_message(engine, buffer, count);
        std::int16_t result = -1;
        exchange_card_terminal_message_run(engine, mode, buffer, count, result);
        reply.assign(buffer, static_cast<std::size_t>(count));
        return result;
    }
    // What a cut reply left on the line goes before the next case.
    void settle() {
        for (int quiet = 0; quiet < 5;) {
            shell::BridgeText b;
            slots.ReadComReply(2, b);
            quiet = b.text_length() == 0 ? quiet + 1 : 0;
        }
    }

    testsupport::TempSiteRoot site;
    tools::DeviceSite sim{tools::DeviceWiring{"", "", "", "", "COM2"}};
    NoPause pause;
    std::vector<std::string> boxes;
    shell::PortSlots slots{pause, [this](std::string_view t) { boxes.emplace_back(t); }};
    std::int16_t printer_index = 0;
    std::size_t seen = 0;
    std::size_t sent_to_card = 0;  // bytes request 11 carried to the card terminal
};

TEST_F(CardTerminalExchangeTest, TheCardTerminalGetsTheFramedMessagesAndItsRepliesAreKept) {
    engine.state.cards.terminal.append_option = 1;
    std::string reply;
    // A 10-character message gets nothing appended, though a request is kept.
    keep(1, kKept);
    EXPECT_EQ(exchange("^T1234567^", 2, reply), 0);
    EXPECT_EQ(received(), "\x02T1234567\x03");
    EXPECT_EQ(reply,
              "\x02"
              "A0\x03");
    // An 11-character 'T' message grows to 49, a 'C' message becomes 61 long.
    EXPECT_EQ(exchange("^T12345678^", 2, reply), 0);
    EXPECT_EQ(received(), "\x02T12345678:BCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijkl\x03");
    EXPECT_EQ(exchange("^C12345678^", 2, reply), 0);
    EXPECT_EQ(received(),
              "\x02"
              "C12345678" +
                  std::string(25, ' ') + ":BCQRSTUVWXYZabcdefghijkl\x03");

    // A mode-2 'O' reply keeps status 7 and no data.
    std::ostringstream out;
    sim.command("card T offline", out);
    keep(1, kOld);
    EXPECT_EQ(exchange("^T1^", 2, reply), 0);
    EXPECT_EQ(kept_card_terminal_status(engine), 7);
    EXPECT_EQ(kept_data(), kOld);

    // A balance reply is kept from its 4th character.
    sim.command("card T balance 1234", out);
    EXPECT_EQ(exchange("^T1^", 2, reply), 0);
    EXPECT_EQ(kept_card_terminal_status(engine), 6);
    EXPECT_EQ(kept_data(), "0 R 00001234" + std::string(28, ' '));

    // A reply of 120 characters is cut at 100.
    sim.command("card T long", out);
    EXPECT_EQ(exchange("^T1^", 2, reply), 0);
    EXPECT_EQ(reply, "\x02" + std::string(99, '9'));
    settle();

    // A silent card terminal and CLEAR: result 1, status 7.
    sim.command("card T silent", out);
    keep(1, kOld);
    bridge.type("\x14");
    EXPECT_EQ(exchange("^T1^", 2, reply), 1);
    EXPECT_EQ(engine.state.cards.terminal.status, 7);
    EXPECT_EQ(kept_card_terminal_status(engine), 1);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace card_terminal_exchange_test
}  // namespace pos::engine
