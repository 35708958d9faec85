// The NOVA host's rules of the deposit exchange: blocks taken with ACK and BEL in turn, the
// trailer answered, the host hanging up itself after its EOT.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "batchtools/posting/deposit_exchange.h"
#include "batchtools/posting/tests/deposit_trace_capture.h"
#include "batchtools/posting/tests/exchange_calls.h"
#include "common/hostline/tests/scripted_line.h"

namespace pos::batch::nova_exchange_test {
namespace {

using cr::testing::ScriptedLine;

// Bytes of the line, written out from the control character table.
const std::string ENQ = "\x05", ACK = "\x06", BEL = "\x07", NAK = "\x15", DC2 = "\x12", SYN = "\x16",
                  EOT = "\x04", STX = "\x02", ETX = "\x03";

// Framed by hand: check byte = XOR of the bytes after STX through the end byte.
//   "H1" ETB: 0x48 ^ 0x31 ^ 0x17 = 0x6E 'n';  "T9" ETX: 0x54 ^ 0x39 ^ 0x03 = 0x6E 'n'.
const std::string kBlock = "\x02H1\x17n";
const std::string kTrailer = "\x02T9\x03n";
//   "AOK" ETX: 0x41 ^ 0x4F ^ 0x4B ^ 0x03 = 0x46 'F'.
const std::string kAnswer = STX + "AOK" + ETX + "F";
// The frame of kAnswer with 'X' (0x58) where the XOR gives 'F' (0x46), so that the check byte is
// the one thing wrong with it.
const std::string kBadAnswer = STX + "AOK" + ETX + "X";

// The outcomes the NOVA poster is given.
constexpr int kAcknowledged = 2, kAnswered = 10, kError = 11;

using Call = testing::ExchangeCall;

// One scripted call: host_side lays down what the host will send, calls lists the blocks handed to
// the exchange with the outcome expected of each and, where given, the response and the error
// text. The writes are all that may go out on the line, in order, so a block or NAK too many fails
// the case as surely as a missing one.
struct Case {
    const char* name;
    std::function<void(ScriptedLine&)> host_side;
    std::vector<Call> calls;
    std::vector<std::string> writes;
};

// Line and exchange are made anew for each case, because an exchange remembers whose turn it is
// and whether the call is over. The script must be laid down before the first Send, which already
// waits for the host's ENQ.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::DepositTraceCapture trace;
        ScriptedLine line;
        c.host_side(line);
        DepositExchange exchange(line, DepositHost::kNova);
        testing::ExpectCalls(exchange, c.calls);
        EXPECT_EQ(line.writes(), c.writes);
    }
}

TEST(NovaExchange, BlocksAreTakenInTurnAndTheAnsweredTrailerEndsTheCallWithoutDleEot) {
    // The first acknowledgement may be ACK or BEL and sets the turn; from then on the other one
    // must follow, as in BEL, ACK, BEL. The same one twice is a sync error, and the call after it
    // fails again without writing: three calls, two blocks. The two error texts differ by a blank
    // after the comma and are compared exactly.
    RunCases({
        {"ACK, BEL, then the trailer answered; the host's EOT ends it",
         [](ScriptedLine& l) {
             // The fourth call comes after the end. It reports kAnswered again and sends nothing,
             // so four calls leave three blocks and the ACK on the line.
             l.Send(ENQ).Reply(ACK).Send(ENQ).Reply(BEL).Send(ENQ).Reply(kAnswer).Reply(EOT);
         },
         {{kBlock, kAcknowledged},
          {kBlock, kAcknowledged},
          {kTrailer, kAnswered, kAnswer},
          {kBlock, kAnswered}},
         {kBlock, kBlock, kTrailer, ACK}},
        {"the first block may be taken with BEL",
         [](ScriptedLine& l) { l.Send(ENQ).Reply(BEL).Send(ENQ).Reply(ACK).Send(ENQ).Reply(BEL); },
         {{kBlock, kAcknowledged}, {kBlock, kAcknowledged}, {kTrailer, kAcknowledged}},
         {kBlock, kBlock, kTrailer}},
        {"no EOT after the answer: the call is still over",
         [](ScriptedLine& l) { l.Send(ENQ).Reply(kAnswer); },
         {{kTrailer, kAnswered, kAnswer}},
         {kTrailer, ACK}},
        {"ACK after ACK",
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK).Send(ENQ).Reply(ACK); },
         {{kBlock, kAcknowledged},
          {kBlock, kError, "", "Sync error,expected BEL rcvd ACK"},
          {kBlock, kError}},
         {kBlock, kBlock}},
        {"BEL after BEL",
         [](ScriptedLine& l) { l.Send(ENQ).Reply(BEL).Send(ENQ).Reply(BEL); },
         {{kBlock, kAcknowledged}, {kBlock, kError, "", "Sync error, expected ACK rcvd BEL"}},
         {kBlock, kBlock}},
        {"the host hangs up in place of ENQ",
         [](ScriptedLine& l) { l.Send(EOT); },
         {{kBlock, kError, "", "HOST Disconnect"}},
         {}},
    });
}

TEST(NovaExchange, RefusalsAndBusyHostsAndSilence) {
    // A refusal and a silence are counted differently. Five replies, the last an ACK, take five
    // writes of the block, and refusals have no limit. Silence has one: the block goes out at
    // first and again after the first and second silent waits, and the third wait ends in "ACK
    // Timeout". The ACK of the case before that one comes after the third write, just in time.
    RunCases({
        {"ENQ and NAK in place of the acknowledgement: the block again, with no limit",
         [](ScriptedLine& l) { l.Send(ENQ).Reply(NAK).Reply(ENQ).Reply(NAK).Reply(NAK).Reply(ACK); },
         {{kBlock, kAcknowledged}},
         {kBlock, kBlock, kBlock, kBlock, kBlock}},
        {"DC2 and SYN: the wait goes on, nothing is sent again",
         [](ScriptedLine& l) { l.Send(ENQ).Reply(DC2).Send(SYN, 15).Send(DC2, 15).Send(ACK, 15); },
         {{kBlock, kAcknowledged}},
         {kBlock}},
        {"two silent waits for the acknowledgement: the block goes again each time",
         [](ScriptedLine& l) { l.Send(ENQ).Send(ACK, 0, 3); },
         {{kBlock, kAcknowledged}},
         {kBlock, kBlock, kBlock}},
        {"the third silent wait gives up",
         [](ScriptedLine& l) { l.Send(ENQ); },
         {{kBlock, kError, "", "ACK Timeout"}},
         {kBlock, kBlock, kBlock}},
        {"the carrier is gone before anything is sent",
         [](ScriptedLine& l) { l.set_carrier(false); },
         {{kBlock, kError, "", "Line Disconnected"}},
         {}},
    });
}

// Two limits meet here: how often a damaged answer may be refused, and how late its check byte may
// come. A lost carrier counts as neither and is not answered with a NAK, since nobody is left to
// read it.
TEST(NovaExchange, AFailedAnswerIsNakedFourTimesThenGivenUp) {
    RunCases({
        {"four bad check bytes, then a good one",
         [](ScriptedLine& l) {
             // One bad answer here and three from the loop (i = 0, 1, 2) make four, each met with
             // a NAK; the answer for i = 3 is good and gets the ACK.
             l.Send(ENQ).Reply(kBadAnswer);
             for (int i = 0; i < 4; ++i) l.Reply(i < 3 ? kBadAnswer : kAnswer);
         },
         {{kTrailer, kAnswered, kAnswer}},
         {kTrailer, NAK, NAK, NAK, NAK, ACK}},
        {"the fifth bad check byte",
         [](ScriptedLine& l) {
             // One bad answer here and four from the loop make five. Four are refused with a NAK;
             // the fifth ends the call with nothing more written.
             l.Send(ENQ).Reply(kBadAnswer);
             for (int i = 0; i < 4; ++i) l.Reply(kBadAnswer);
         },
         {{kTrailer, kError, "", "Bad Response Msg LRC"}},
         {kTrailer, NAK, NAK, NAK, NAK}},
        {"a check byte 5 s late is in time",
         [](ScriptedLine& l) { l.Send(ENQ).Reply(STX + "AOK" + ETX).Send("F", 5); },
         {{kTrailer, kAnswered, kAnswer}},
         {kTrailer, ACK}},
        {"an answer cut by a lost carrier ends at once",
         [](ScriptedLine& l) { l.Send(ENQ).Reply(STX + "AO").DropCarrier(); },
         {{kTrailer, kError, "", "Line Disconnected"}},
         {kTrailer}},
    });
}

TEST(NovaExchange, TheCarrierIsLookedAtBeforeEachBlock) {
    ScriptedLine line;
    // The second ENQ is already scripted when the carrier drops, so the error below comes from the
    // look at the carrier and not from a missing ENQ. The one write shows that the second block
    // did not go out.
    line.Send(ENQ).Reply(ACK).Send(ENQ);
    DepositExchange exchange(line, DepositHost::kNova);
    std::string response, error;
    ASSERT_EQ(exchange.Send(kBlock, response, error), kAcknowledged);
    line.set_carrier(false);
    EXPECT_EQ(exchange.Send(kBlock, response, error), kError);
    EXPECT_EQ(error, "Line Disconnected");
    EXPECT_EQ(line.writes(), std::vector<std::string>{kBlock});
}

// The check byte is awaited 5 s (CES waits 15): a silent host is NAKed 5 s after the ETX.
TEST(NovaExchange, TheCheckByteIsAwaitedFiveSeconds) {
    ScriptedLine line;
    // The first answer stops at its ETX. The whole one is a Reply, so it comes after the NAK has
    // gone out, which makes the time of the NAK the length of the wait.
    line.Send(ENQ).Reply(STX + "AOK" + ETX).Reply(kAnswer);
    std::vector<std::int64_t> write_times;
    // Times are taken from the scripted line's own clock, so the test measures the wait without
    // sitting through it.
    line.on_write = [&](const std::string&) { write_times.push_back(line.now()); };
    DepositExchange exchange(line, DepositHost::kNova);
    std::string response, error;
    EXPECT_EQ(exchange.Send(kTrailer, response, error), kAnswered);
    EXPECT_EQ(line.writes(), (std::vector<std::string>{kTrailer, NAK, ACK}));
    // The elements are read below, so a wrong count has to end the test here. They are the times
    // of the trailer, the NAK and the ACK.
    ASSERT_EQ(write_times.size(), 3u);
    EXPECT_EQ(write_times[1] - write_times[0], 5);
}

TEST(NovaExchange, AnAnswerWhoseAckCannotBeWrittenIsKept) {
    ScriptedLine line;
    line.Send(ENQ).Reply(kAnswer);
    // Writes are counted from 0: the trailer is write 0 and goes out, the ACK is write 1 and
    // fails.
    line.FailWrite(1);
    DepositExchange exchange(line, DepositHost::kNova);
    std::string response, error;
    EXPECT_EQ(exchange.Send(kTrailer, response, error), kError);
    EXPECT_EQ(error, "Send ACK Timeout");
    // The answer is handed over although the outcome is an error: the host has already given its
    // verdict on the deposit, and the caller must not lose it with the ACK.
    EXPECT_EQ(response, kAnswer);
}

TEST(NovaExchange, TracesTheAnswerItsAckAndASyncError) {
    {
        testing::DepositTraceCapture trace;
        ScriptedLine line;
        line.Send(ENQ).Reply(kAnswer).Reply(EOT);
        DepositExchange exchange(line, DepositHost::kNova);
        std::string response, error;
        ASSERT_EQ(exchange.Send(kTrailer, response, error), kAnswered);
        // The whole trace in order, with control bytes shown as two hex digits in angle brackets
        // and the check byte as the plain character it is.
        const std::vector<std::string> expected = {
            "ENQ Received",
            "SND MSG: |<02>T9<03>n|",
            "STX Received while waiting ACK",
            "RCV MSG: |<02>AOK<03>F|",
            "Good LRC",
            "ACK Sent",
            "EOT Received",
        };
        EXPECT_EQ(trace.Messages(), expected);
    }
    // The block above has closed its own capture, so this one holds the messages of the second
    // call alone.
    testing::DepositTraceCapture trace;
    ScriptedLine line;
    line.Send(ENQ).Reply(ACK).Send(ENQ).Reply(ACK);
    DepositExchange exchange(line, DepositHost::kNova);
    std::string response, error;
    exchange.Send(kBlock, response, error);
    // The outcome is left aside, as the cases above check it; what matters here is that the error
    // text is also the last message traced.
    exchange.Send(kBlock, response, error);
    const auto messages = trace.Messages();
    // back() on an empty vector is undefined, so an empty trace must end the test first.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Sync error,expected BEL rcvd ACK");
}

}  // namespace
}  // namespace pos::batch::nova_exchange_test
