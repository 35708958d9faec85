// The deposit program's modem exchange: commands and result lines traced byte by byte, the "+++"
// escape answered by the modem, and the byte services of the deposit exchange.
#include <gtest/gtest.h>

#include "common/hostline/tests/modem_deposit_fixture.h"
#include "platform/serial_settings.h"
#include "platform/testsupport/poll.h"

namespace pos::cr::test::deposit_exchange {
namespace {

using Messages = std::vector<std::string>;

class DepositCommands : public DepositModemFixture {
  protected:
    // The messages traced since the `from`th.
    Messages TracedSince(std::size_t from) const {
        const Messages all = TraceMessages();
        return Messages(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
    }

    std::string response_;
};

TEST_F(DepositCommands, ACommandIsTracedEvenWithoutAPort) {
    EXPECT_EQ(modem_.SendModemCommand("AT\r", response_, 2), 996);
    EXPECT_EQ(modem_.SendModemCommand("AT&F\r\n\x1b", response_, 0), 996);
    EXPECT_EQ(TraceMessages(), (Messages{"SND: |AT<CR>|", "SND: |AT&F<CR><LF><1b>|"}));
    EXPECT_EQ(modem_.ReadModemResponse(response_, 1), 996);
    EXPECT_TRUE(peer_->commands().empty());
}

TEST_F(DepositCommands, TheEchoOfATHIsSkippedAndOkIsZero) {
    OpenDeposit();
    const std::size_t from = TraceMessages().size();
    peer_->send("ATH\r\r\nOK\r\n");
    response_ = "stale";
    EXPECT_EQ(modem_.ReadModemResponse(response_, 5), 0);
    EXPECT_EQ(response_, "OK");
    EXPECT_EQ(TracedSince(from),
              (Messages{"RCV: |A|", "RCV: |T|", "RCV: |H|", "RCV: |ATH<CR>|", "RCV: |<CR>|", "RCV: |<LF>|",
                        "RCV: |O|", "RCV: |K|", "RCV: |OK<CR>|"}));

    // An unknown line is passed over too; a numeric result is its number.
    peer_->send("\nHELLO\r7\r");
    EXPECT_EQ(modem_.ReadModemResponse(response_, 5), 7);
    EXPECT_EQ(response_, "7");
}

TEST_F(DepositCommands, AResultThatDoesNotComeIsATimeOut) {
    OpenDeposit();
    ShortSeconds();
    modem_.SetExchangeTimeouts();
    peer_->send("CONN");
    EXPECT_EQ(modem_.ReadModemResponse(response_, 3), 997);
    const Messages trace = TraceMessages();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "TIMEOUT RCV: |CONN|");
}

TEST_F(DepositCommands, ACommandAndItsResult) {
    OpenDeposit();
    peer_->set_echo(true);
    const std::size_t from = TraceMessages().size();
    EXPECT_EQ(modem_.SendModemCommand("ATZ\r", response_, 2), 0);
    EXPECT_EQ(response_, "OK");
    const Messages traced = TracedSince(from);
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(traced.front(), "SND: |ATZ<CR>|");
    EXPECT_EQ(traced.back(), "RCV: |OK<CR>|");
    // Without a wait the result stays on the line; an empty command sends nothing.
    EXPECT_EQ(modem_.SendModemCommand("ATI\r", response_, 0), 0);
    EXPECT_EQ(modem_.SendModemCommand("", response_, 2), 0);
    EXPECT_TRUE(testsupport::poll_for([&] { return peer_->commands().size() == 3; }, 60000));
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT", "ATZ", "ATI"}));
}

TEST_F(DepositCommands, ALineThatWillNotGoQuietFailsTheCommand) {
    OpenDeposit();
    peer_->set_flood(true);
    ASSERT_TRUE(testsupport::poll_for([&] { return peer_->line_full(); }, 60000));
    // Seconds of a millisecond: more is waiting than a byte-by-byte purge gets through.
    ShortSeconds(1);
    for (int wait : {2, 0}) {
        SCOPED_TRACE(wait);
        const std::size_t from = TraceMessages().size();
        EXPECT_EQ(modem_.SendModemCommand("ATI\r", response_, wait), 996);
        EXPECT_EQ(TracedSince(from), (Messages{"SND: |ATI<CR>|", "Purged too Much"}));
    }
    peer_->set_flood(false);
    EXPECT_EQ(peer_->commands(), (std::vector<std::string>{"AT"}));
}

TEST_F(DepositCommands, AWriteThatCannotGoFailsTheCommand) {
    OpenDeposit();
    lines_->set_input(platform::kMsCts, false);
    const std::size_t from = TraceMessages().size();
    EXPECT_EQ(modem_.SendModemCommand("AT\r", response_, 2), 996);
    EXPECT_EQ(TracedSince(from), (Messages{"SND: |AT<CR>|", "Write Failure"}));
}

TEST_F(DepositCommands, AttentionIsAnyResultToTheEscape) {
    OpenDeposit();
    struct Row {
        const char* name;
        std::vector<std::string> answers;  // queued, one an escape; empty: unanswered
        bool escape_answered;
        int result;
        std::size_t escapes;
        // The modem's second: whole where the modem answers, so that its answer gets its full
        // time however slow the peer is; short where it never answers.
        std::int64_t ms_per_second;
    };
    const Row rows[] = {
        {"OK", {}, true, 1, 1, 1000},
        {"NO CARRIER counts", {Verbal("NO CARRIER")}, false, 1, 1, 1000},
        {"ERROR counts", {Numeric(4)}, false, 1, 1, 1000},
        {"the third time", {"", ""}, true, 1, 3, 1000},
        {"never", {}, false, 0, 3, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        modem_.set_timing(ModemTiming{r.ms_per_second});
        modem_.SetExchangeTimeouts();
        for (const std::string& a : r.answers) peer_->queue_reply("+++", a);
        peer_->set_answers_escape(r.escape_answered);
        const std::size_t before = CommandCount("+++");
        EXPECT_EQ(modem_.GetModemAttention(), r.result);
        // The peer notes what it read on its own thread: the escapes sent are waited for.
        testsupport::poll_for([&] { return CommandCount("+++") - before >= r.escapes; }, 60000);
        EXPECT_EQ(CommandCount("+++") - before, r.escapes);
    }
    EXPECT_EQ(peer_->dtr_drops(), 0);
}

class DepositBytes : public DepositModemFixture {};

TEST_F(DepositBytes, ReadingAndWritingWithoutTraces) {
    std::uint8_t byte = 0;
    const std::uint8_t frame[] = {0x02, 'G', 'B', 0x03, 0x45};
    EXPECT_EQ(modem_.ReadByte(byte, 1, false), 0);
    EXPECT_EQ(modem_.WriteBytes(frame, sizeof frame), 0);
    EXPECT_EQ(modem_.WriteBytes(frame, 0), 1);
    EXPECT_EQ(modem_.IsAnyPortOpen(), 0);

    OpenDeposit();
    EXPECT_EQ(modem_.IsAnyPortOpen(), 1);
    EXPECT_EQ(modem_.IsBackupPortOpen(), 0);
    const std::size_t traced = TraceMessages().size();
    ASSERT_EQ(modem_.WriteBytes(frame, sizeof frame), 1);
    EXPECT_TRUE(testsupport::poll_for([&] { return peer_->received().size() >= 8; }, 60000));
    EXPECT_EQ(peer_->received(), std::string("AT\r\x02GB\x03\x45", 8));
    peer_->send("\x06");
    ASSERT_EQ(modem_.ReadByte(byte, 5, false), 1);
    EXPECT_EQ(byte, 0x06);
    EXPECT_EQ(TraceMessages().size(), traced);

    ShortSeconds();
    modem_.SetExchangeTimeouts();
    EXPECT_EQ(modem_.ReadByte(byte, 2, false), 0);
}

TEST_F(DepositBytes, ALostCarrierFailsACheckedReadAtOnce) {
    OpenDeposit();
    peer_->set_carrier(true);
    peer_->send("AB");
    std::uint8_t byte = 0;
    ASSERT_EQ(modem_.ReadByte(byte, 5, true), 1);
    EXPECT_EQ(byte, 'A');
    peer_->set_carrier(false);
    // The B is waiting, but the line is gone for the exchange.
    EXPECT_EQ(modem_.ReadByte(byte, 600, true), 0);
    ASSERT_EQ(modem_.ReadByte(byte, 5, false), 1);
    EXPECT_EQ(byte, 'B');
}

}  // namespace
}  // namespace pos::cr::test::deposit_exchange
