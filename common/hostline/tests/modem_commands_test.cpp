// The command exchange with the modem and the byte services the processor links use, with the
// trace lines they leave in the credit program's log.
#include <gtest/gtest.h>

#include "common/hostline/tests/modem_fixture.h"
#include "platform/clock.h"
#include "platform/serial_settings.h"
#include "platform/testsupport/poll.h"

namespace pos::cr::test {
namespace {

class ModemCommands : public ModemFixture {};

TEST_F(ModemCommands, OnAClosedPortOrWithoutACommand) {
    std::string response = "stale";
    EXPECT_EQ(modem_.SendModemCommand("AT\r", response, 2), 996);
    EXPECT_EQ(response, "");
    EXPECT_EQ(modem_.WaitModemResponse(response, 2), 996);
    OpenMain();
    EXPECT_EQ(modem_.SendModemCommand("", response, 2), 0);
    EXPECT_EQ(modem_.IsModemThere(), 1);
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT", "AT"}));
}

TEST_F(ModemCommands, WhatTheModemSaidBeforeIsNoAnswer) {
    OpenMain();
    peer_->send(Verbal("ERROR"));
    // Its first byte has come, so the rest of it waits on the line.
    std::uint8_t first = 0;
    ASSERT_EQ(modem_.ReceiveChar(first, 5, false), 1);
    std::string response;
    EXPECT_EQ(modem_.SendModemCommand("AT\r", response, 5), 0);
    EXPECT_EQ(response, "OK");
}

TEST_F(ModemCommands, ALineThatWillNotGoQuietFailsTheCommand) {
    OpenMain();
    peer_->set_flood(true);
    ASSERT_TRUE(testsupport::poll_for([&] { return peer_->line_full(); }, 60000));
    // Seconds of a millisecond: more is waiting than a byte-by-byte purge gets through in that time.
    ShortSeconds(1);
    std::string response;
    EXPECT_EQ(modem_.SendModemCommand("ATI\r", response, 2), 996);
    peer_->set_flood(false);
    EXPECT_NE(LogText().find("  Purged too Much\r\n"), std::string::npos);
    // It was never sent: the next command is the only one the modem sees after the open.
    modem_.set_timing(ModemTiming{});
    EXPECT_EQ(modem_.IsModemThere(), 1);
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT", "AT"}));
}

TEST_F(ModemCommands, AWriteThatCannotGoFailsTheCommand) {
    OpenMain();
    // The modem holds CTS down: the port's write time-out ends the write with nothing sent.
    lines_->set_input(platform::kMsCts, false);
    std::string response;
    EXPECT_EQ(modem_.SendModemCommand("AT\r", response, 2), 996);
    EXPECT_NE(LogText().find("  Write Failure\r\n"), std::string::npos);
    EXPECT_EQ(modem_.WriteBuffer(reinterpret_cast<const std::uint8_t*>("x"), 1), 0);
}

TEST_F(ModemCommands, AttentionAfterAnEscape) {
    OpenMain();
    EXPECT_EQ(modem_.GetModemAttention(), 1);
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT", "+++", "AT"}));
    EXPECT_EQ(peer_->dtr_drops(), 1);
    EXPECT_TRUE(lines_->dtr());

    ShortSeconds();
    modem_.SetExchangeTimeouts();
    peer_->set_silent(true);
    EXPECT_EQ(modem_.GetModemAttention(), 0);
    testsupport::poll_for([&] { return peer_->commands().size() >= 9; }, 60000);
    EXPECT_EQ(peer_->commands(),
              (std::vector<std::string>{"AT", "+++", "AT", "+++", "AT", "+++", "AT", "+++", "AT"}));
}

class ModemLineBytes : public ModemFixture {};

TEST_F(ModemLineBytes, SentBytesAreTracedWithCardDataMaskedBeforeEscaping) {
    const std::uint8_t none[] = {0};
    EXPECT_EQ(modem_.WriteBuffer(none, 1), 0);  // no port
    OpenMain();
    EXPECT_EQ(modem_.WriteBuffer(none, 0), 1);

    const std::string body =
        "\x02"
        "4111111111111111=2512101123\x1c"
        "2500\x03\x7f";
    EXPECT_EQ(modem_.WriteBuffer(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()), 1);
    EXPECT_TRUE(testsupport::poll_for([&] { return peer_->received().size() >= 3 + body.size(); }, 60000));
    EXPECT_EQ(peer_->received(), "AT\r" + body);
    const std::string log = LogText();
    // First six and last four digits of the number; everything after the track's separator.
    EXPECT_NE(log.find("  SND: |<02>411111******1111=**********<1c>2500<03><7f>|\r\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("4111111111111111"), std::string::npos);
    EXPECT_EQ(log.find("2512101123"), std::string::npos);
}

TEST_F(ModemLineBytes, ABlockLongerThanOneWriteGoesWhole) {
    OpenMain();
    std::string block(2000, 'a');
    block.back() = 'z';
    EXPECT_EQ(modem_.WriteBuffer(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()), 1);
    EXPECT_TRUE(testsupport::poll_for([&] { return peer_->received().size() >= 3 + block.size(); }, 60000));
    EXPECT_EQ(peer_->received(), "AT\r" + block);
}

TEST_F(ModemLineBytes, ReceivedBytesAreTracedOneALine) {
    std::uint8_t byte = 0;
    EXPECT_EQ(modem_.ReceiveChar(byte, 1, false), 0);  // no port
    OpenMain();
    peer_->send("A\x06");
    ASSERT_EQ(modem_.ReceiveChar(byte, 5, false), 1);
    EXPECT_EQ(byte, 'A');
    ASSERT_EQ(modem_.ReceiveChar(byte, 5, false), 1);
    EXPECT_EQ(byte, 0x06);
    const std::string log = LogText();
    EXPECT_NE(log.find("  RCV: |A|\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  RCV: |<06>|\r\n"), std::string::npos) << log;

    ShortSeconds();
    modem_.SetExchangeTimeouts();
    EXPECT_EQ(modem_.ReceiveChar(byte, 2, false), 0);
}

TEST_F(ModemLineBytes, ACarrierLossEndsTheWaitWhenAsked) {
    OpenMain();
    peer_->set_carrier(true);
    peer_->send("Q");
    std::uint8_t byte = 0;
    ASSERT_EQ(modem_.ReceiveChar(byte, 30, true), 1);
    EXPECT_EQ(byte, 'Q');

    // With the carrier gone the wait ends without a byte: nothing comes, so only the carrier
    // loss can end it before its two minutes...
    peer_->set_carrier(false);
    const std::int64_t began = platform::monotonic_ms();
    EXPECT_EQ(modem_.ReceiveChar(byte, 120, true), 0);
    EXPECT_LT(platform::monotonic_ms() - began, 60000) << "waited for a byte with the carrier gone";
    // ...unless the caller does not mind the carrier.
    peer_->send("Z");
    EXPECT_EQ(modem_.ReceiveChar(byte, 120, false), 1);
    EXPECT_EQ(byte, 'Z');
}

}  // namespace
}  // namespace pos::cr::test
