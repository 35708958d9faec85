// The simulated card terminal against the terminal's own port slots, both in this process: the
// engine's framed message goes out as an answering device's text on the card terminal's slot and
// the reply comes back through the reply-line reads, with no printer/scanner conflict; the
// console's table decides each kind's answer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/core/request_codes.h"
#include "terminal/shell/devices/port_slots.h"
#include "tools/devicesim/device_site.h"

namespace pos::tools {
namespace card_terminal_sim_test {

class NoPause : public shell::DevicePause {
  public:
    void pause_ms(int) override {}
};

std::span<const std::uint8_t> span_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class CardTerminalSimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ostringstream out;
        ASSERT_TRUE(sim.start(out)) << sim.error();
    }

    // The framed text to the card terminal on COM2, as request 11 with the answering-device mark
    // reaches the port slots.
    void send(const std::string& framed) {
        shell::PrintStatus status;
        slots.Print(shell::kAnsweringDeviceIndexBase + 2, span_of(framed), status);
        EXPECT_EQ(status.failed, 0);
    }

    // Request 10's reads until the reply's ETX, 100 characters, or (after a generous ceiling) none.
    std::string reply(int ceiling_ms = 60000) {
        std::string got;
        const std::int64_t end = platform::monotonic_ms() + ceiling_ms;
        while (platform::monotonic_ms() < end && got.size() < 100) {
            shell::BridgeText buffer;
            slots.ReadComReply(2, buffer);
            const std::size_t n = buffer.text_length();
            got.append(reinterpret_cast<const char*>(buffer.bytes().data()), n);
            if (got.find('\x03') != std::string::npos) break;
        }
        return got;
    }

    testsupport::TempSiteRoot site;
    DeviceSite sim{DeviceWiring{"", "", "", "", "COM2"}};
    NoPause pause;
    std::vector<std::string> boxes;
    shell::PortSlots slots{pause, [this](std::string_view t) { boxes.emplace_back(t); }};
};

TEST_F(CardTerminalSimTest, AFramedMessageGoesOutAndTheReplyComesBackWithoutAConflict) {
    send("\x02T12345678\x03");
    EXPECT_EQ(reply(),
              "\x02"
              "A0\x03");
    send("\x02V02\x03");
    EXPECT_EQ(reply(), "\x02OK\x03");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(sim.card()->received(), "\x02T12345678\x03\x02V02\x03");
    EXPECT_EQ(slots.printer_port(), 0);
    // A printer on the card terminal's slot is refused as a printer on a reader's slot is.
    shell::PrintStatus status;
    slots.Print(2, span_of("RECEIPT"), status);
    EXPECT_EQ(status.failed, 1);
    EXPECT_EQ(boxes, std::vector<std::string>{shell::kPrinterScannerConflict});
}

TEST_F(CardTerminalSimTest, TheTableAnswersEachKind) {
    struct Case {
        const char* command;
        std::string message;
        std::string reply;
    } cases[] = {
        {"card T reply A0_R_00001234", "\x02T1\x03",
         "\x02"
         "A0 R 00001234\x03"},
        {"card * offline", "\x02X1\x03", "\x02O\x03"},
        {"card V busy", "\x02V02\x03", "\x02SW\x03"},
        {"card I decline UNDER_AGE", "\x02I1\x03",
         "\x02"
         "D00UNDER AGE\x03"},
        {"card I id VERIFIED 000012345678", "\x02I1\x03", "\x02I00000VERIFIED  000012345678\x03"},
        // A frequent-shopper balance: the 6th character 'R', the kept 40 from the 4th.
        {"card F balance -1234",
         "\x02"
         "F1\x03",
         "\x02"
         "A00 R 00001234-" +
             std::string(27, ' ') + "\x03"},
        {"card F shopperdecline 5509",
         "\x02"
         "F1\x03",
         "\x02"
         "A00DR" +
             std::string(26, ' ') + "5509" + std::string(7, ' ') + "\x03"},
        {"card F notpart",
         "\x02"
         "F1\x03",
         "\x02"
         "A00 R N" +
             std::string(35, ' ') + "\x03"},
        {"card T long", "\x02T1\x03", "\x02" + std::string(99, '9')},
        {"card T silent", "\x02T1\x03", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        std::ostringstream out;
        EXPECT_TRUE(sim.command(c.command, out));
        send(c.message);
        // A silent terminal is given a few seconds to stay silent; a reply ends the wait at once.
        EXPECT_EQ(reply(c.reply.empty() ? 3000 : 60000), c.reply);
        // What a reply cut at 100 left on the line is not the next one's.
        while (!reply(200).empty()) {
        }
    }
    EXPECT_TRUE(boxes.empty());
    // The notices tell a message's kind and length, never its text.
    std::ostringstream shown;
    sim.look(shown);
    EXPECT_NE(shown.str().find("card terminal: message 'T' of 4 characters"), std::string::npos)
        << shown.str();
    EXPECT_EQ(shown.str().find("T1"), std::string::npos);
}

// A balance fills the reply's 8 digits of cents: one that does not fit them, or is no whole number
// of cents, is refused at the console and the kind keeps the answer it had.
TEST_F(CardTerminalSimTest, ABalanceBeyondItsEightDigitsIsRefusedAndTheAnswerKept) {
    const std::string kept =
        "\x02"
        "A00 R 99999999-" +
        std::string(27, ' ') + "\x03";
    std::ostringstream out;
    ASSERT_TRUE(sim.command("card F balance -99999999", out));
    send(
        "\x02"
        "F1\x03");
    ASSERT_EQ(reply(), kept);
    for (const char* refused : {"100000000", "-100000000", "123456789", "99999999999999999999",
                                "-9223372036854775808", "12.50", "12x", "abc", ""}) {
        SCOPED_TRACE(refused);
        std::ostringstream said;
        EXPECT_TRUE(sim.command(std::string("card F balance ") + refused, said));
        EXPECT_EQ(said.str(),
                  std::string("card terminal: a balance is whole cents of at most 8 digits, not '") +
                      refused + "'\n");
        send(
            "\x02"
            "F1\x03");
        EXPECT_EQ(reply(), kept);
    }
    // The largest balance that fits is taken.
    ASSERT_TRUE(sim.command("card F balance 99999999", out));
    send(
        "\x02"
        "F1\x03");
    EXPECT_EQ(reply(),
              "\x02"
              "A00 R 99999999 " +
                  std::string(27, ' ') + "\x03");
    EXPECT_TRUE(boxes.empty());
}

}  // namespace card_terminal_sim_test
}  // namespace pos::tools
