/*
 * Plays the host's side of the exchange from a script and checks what DepositExchange returns,
 * writes and traces. Most tests are tables of Case rows run by RunCase, which scripts a fresh
 * line, makes the calls in order on one exchange and then compares everything written. The tests
 * of trace texts and of waiting times call Send themselves. Time is read from the scripted line,
 * so the waits are checked to the second. The frames in the tables and the outcome numbers are
 * written out here, not taken from the code under test.
 */
#include "batchtools/posting/deposit_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "batchtools/posting/tests/deposit_trace_capture.h"
#include "batchtools/posting/tests/exchange_calls.h"
#include "common/hostline/tests/scripted_line.h"

namespace pos::batch {
namespace {

using namespace std::string_literals;
using cr::testing::ScriptedLine;

// Bytes of the line, written out from the control character table.
const std::string ENQ = "\x05", ACK = "\x06", BEL = "\x07", NAK = "\x15", DC2 = "\x12", SYN = "\x16",
                  EOT = "\x04";
// Both bytes are one string because the exchange writes them together: they make a single entry in
// a list of writes.
const std::string DLE_EOT = "\x10\x04";

// Deposit lines framed by hand: check byte = XOR of the bytes after STX through the end byte.
//   "H1" ETB: 0x48 ^ 0x31 ^ 0x17 = 0x6E 'n';  "T9" ETX: 0x54 ^ 0x39 ^ 0x03 = 0x6E 'n'.
const std::string kBlock = "\x02H1\x17n";
// RunCase's final-message test compares with this whole frame, so sending it is what closes a
// batch. The escapes can stand inside the literal because H, T and n are not hex digits.
const std::string kTrailer = "\x02T9\x03n";
// Host answers (STX, text, ETX, check byte):
//   "AOK": 0x41 ^ 0x4F ^ 0x4B ^ 0x03 = 0x46 'F';  "E05": 0x45 ^ 0x30 ^ 0x35 ^ 0x03 = 0x43 'C'.
const std::string STX = "\x02", ETX = "\x03";
// Joined from pieces because a hex escape swallows every hex digit after it: "\x02AOK" would be
// read as \x02A, then "OK". STX and ETX must stay defined above, since these strings are built in
// the order of the file.
const std::string kAnswer = STX + "AOK" + ETX + "F";
const std::string kAnswer2 = STX + "E05" + ETX + "C";
// The text is that of kAnswer but the check byte is 'X' (0x58) where 0x46 is due, so only the
// check can tell them apart.
const std::string kBadAnswer = STX + "AOK" + ETX + "X";
const std::string kCutAnswer = STX + "AO";  // the carrier drops here

// Written as numbers instead of DepositExchange's constants, so that a changed outcome value there
// fails here. There are none for NOVA, because no test in these tables uses that host.
constexpr int kDone = 2, kFinished = 12, kError = 13;
constexpr int kPmtAck = 2, kPmtHeader = 3, kPmtEnded = 4, kPmtTrailer = 14, kPmtError = 15;

using Call = testing::ExchangeCall;

// One conversation: the host's script, the calls made on a single exchange and every write
// expected over all of them, resends and control bytes included. A Call gives the message, the
// outcome and, where they matter, the response and the error text.
struct Case {
    const char* name;
    DepositHost host;
    std::function<void(ScriptedLine&)> host_side;
    std::vector<Call> calls;
    std::vector<std::string> writes;
};

// The script has to be complete before the first Send, as the exchange reads from it at once. The
// same exchange serves all the calls of a case, which is what lets a case check state carried
// between messages, such as VisaNet's alternation or Paymentech's first answer.
void RunCase(const Case& c) {
    SCOPED_TRACE(c.name);
    testing::DepositTraceCapture trace;
    ScriptedLine line;
    c.host_side(line);
    DepositExchange exchange(line, c.host);
    // Set for every host, VisaNet included, though VisaNet ends on its one answer whatever this
    // says.
    exchange.set_final_message_test([](std::string_view m) { return m == kTrailer; });
    testing::ExpectCalls(exchange, c.calls);
    // The whole list is compared, so one NAK or resend too many fails the case even when the
    // outcomes are right.
    EXPECT_EQ(line.writes(), c.writes);
}

TEST(DepositExchange, EachHostsBatchGoesOutAndTheCallIsClosed) {
    const Case cases[] = {
        {"CES: every message answered after its ACK; the trailer's answer ends the call",
         DepositHost::kCes,
         [](ScriptedLine& l) {
             // Each Reply belongs to one write: the block brings ACK and the answer, our ACK
             // brings the next ENQ, the trailer brings ACK and its answer, and the second ACK
             // brings EOT. The third call comes after the end: it returns 12 again and adds no
             // write.
             l.Send(ENQ).Reply(ACK + kAnswer).Reply(ENQ).Reply(ACK + kAnswer2).Reply(EOT);
         },
         {{kBlock, kDone, kAnswer}, {kTrailer, kFinished, kAnswer2}, {kBlock, kFinished}},
         {kBlock, ACK, kTrailer, ACK, DLE_EOT}},
        {"NDC: as CES, the final record's answer ends the call",
         DepositHost::kNdc,
         [](ScriptedLine& l) {
             l.Send(ENQ).Reply(ACK + kAnswer).Reply(ENQ).Reply(ACK + kAnswer2).Reply(EOT);
         },
         {{kBlock, kDone, kAnswer}, {kTrailer, kFinished, kAnswer2}},
         {kBlock, ACK, kTrailer, ACK, DLE_EOT}},
        {"VisaNet: blocks taken with ACK then BEL, the trailer answered in place of the ACK",
         DepositHost::kVisaNet,
         [](ScriptedLine& l) {
             // After a plain ACK or BEL the exchange writes nothing, so the next ENQ is a Send: a
             // Reply would be tied to a write that does not come. The third block's Reply is the
             // answer itself, with no ACK before it.
             l.Send(ENQ).Reply(ACK).Send(ENQ).Reply(BEL).Send(ENQ).Reply(kAnswer).Reply(EOT);
         },
         {{kBlock, kDone}, {kBlock, kDone}, {kTrailer, kFinished, kAnswer}, {kBlock, kFinished}},
         {kBlock, kBlock, kTrailer, ACK, DLE_EOT}},
        {"VisaNet: the first block may be taken with BEL; the answer awaited after the last ACK",
         DepositHost::kVisaNet,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(BEL).Send(ENQ).Reply(ACK).Send(kAnswer).Reply(EOT); },
         {{kBlock, kDone}, {kTrailer, kDone}, {"", kFinished, kAnswer}},
         {kBlock, kTrailer, ACK, DLE_EOT}},
        {"Paymentech: header answered, detail acknowledged, trailer answered",
         DepositHost::kPaymentech,
         [](ScriptedLine& l) {
             // The header's answer comes in place of an ACK and is acknowledged, so the next ENQ
             // is a Reply to that write. The detail record gets a bare ACK, which calls for no
             // write, so the ENQ after it is a Send.
             l.Send(ENQ).Reply(kAnswer).Reply(ENQ).Reply(ACK).Send(ENQ).Reply(kAnswer2).Reply(EOT);
         },
         {{kBlock, kPmtHeader, kAnswer}, {kBlock, kPmtAck}, {kTrailer, kPmtTrailer, kAnswer2}},
         {kBlock, ACK, kBlock, kTrailer, ACK, DLE_EOT}},
        {"Paymentech: trailer acknowledged, its answer awaited with an empty message",
         DepositHost::kPaymentech,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK).Send(kAnswer2).Reply(EOT); },
         {{kTrailer, kPmtAck}, {"", kPmtTrailer, kAnswer2}, {kBlock, kPmtTrailer}},
         {kTrailer, ACK, DLE_EOT}},
        {"Paymentech: the host hangs up in place of ENQ after the first message",
         DepositHost::kPaymentech,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK).Send(EOT); },
         {{kBlock, kPmtAck}, {kBlock, kPmtEnded}},
         {kBlock}},
        {"Paymentech: an answer to a detail record is acknowledged and handed over",
         DepositHost::kPaymentech,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(kAnswer).Reply(ENQ).Reply(kAnswer2).Reply(ENQ).Reply(ACK); },
         {{kBlock, kPmtHeader, kAnswer}, {kBlock, kPmtHeader, kAnswer2}, {kBlock, kPmtAck}},
         {kBlock, ACK, kBlock, ACK, kBlock}},
    };
    for (const Case& c : cases) RunCase(c);
}

// Pins the exact texts and their order: six lines for each message and two more for the end of the
// call, 14 in all. "ACK Received" and "EOT Received" are worded as in deposit_waits.cpp, so a
// change of wording there has to be made here as well.
TEST(DepositExchange, TracesEveryStepOfACesMessageAndItsTrailer) {
    testing::DepositTraceCapture trace;
    ScriptedLine line;
    line.Send(ENQ).Reply(ACK + kAnswer).Reply(ENQ).Reply(ACK + kAnswer2).Reply(EOT);
    DepositExchange exchange(line, DepositHost::kCes);
    exchange.set_final_message_test([](std::string_view m) { return m == kTrailer; });
    std::string response, error;
    ASSERT_EQ(exchange.Send(kBlock, response, error), kDone);
    ASSERT_EQ(exchange.Send(kTrailer, response, error), kFinished);
    const std::vector<std::string> expected = {
        "ENQ Received", "SND MSG: |<02>H1<17>n|",
        "ACK Received", "RCV MSG: |<02>AOK<03>F|",
        "Good LRC",     "ACK Sent",
        "ENQ Received", "SND MSG: |<02>T9<03>n|",
        "ACK Received", "RCV MSG: |<02>E05<03>C|",
        "Good LRC",     "Trailer Response ACK Sent, Waiting EOT",
        "EOT Received", "Disconnect DLE EOT Sent",
    };
    EXPECT_EQ(trace.Messages(), expected);
}

TEST(DepositExchange, FinalAcknowledgementsAreTracedPerHost) {
    struct Row {
        DepositHost host;
        std::string host_bytes;
        const char* traced;
    };
    // NDC sends an ACK before its answer, the other two answer in its place. Paymentech's text has
    // a small "waiting" where the others have "Waiting"; the strings are compared whole. CES is
    // covered by the test above.
    const Row rows[] = {
        {DepositHost::kNdc, ACK + kAnswer, "Final ACK Sent, Waiting EOT"},
        {DepositHost::kVisaNet, kAnswer, "Final ACK Sent, Waiting EOT"},
        {DepositHost::kPaymentech, kAnswer, "Trailer Response ACK Sent, waiting EOT"},
    };
    for (const Row& r : rows) {
        testing::DepositTraceCapture trace;
        ScriptedLine line;
        line.Send(ENQ).Reply(r.host_bytes).Reply(EOT);
        DepositExchange exchange(line, r.host);
        exchange.set_final_message_test([](std::string_view m) { return m == kTrailer; });
        std::string response, error;
        exchange.Send(kTrailer, response, error);
        const auto messages = trace.Messages();
        // The line is looked for anywhere, as the number of lines before it differs by host; what
        // must come last is the closing DLE EOT.
        EXPECT_NE(std::find(messages.begin(), messages.end(), r.traced), messages.end()) << r.traced;
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), "Disconnect DLE EOT Sent");
    }
    // Paymentech's first answer is the header's.
    testing::DepositTraceCapture trace;
    ScriptedLine line;
    line.Send(ENQ).Reply(kAnswer);
    // No final-message test is set on this exchange, so its answer cannot close the call and the
    // outcome is 3.
    DepositExchange exchange(line, DepositHost::kPaymentech);
    std::string response, error;
    EXPECT_EQ(exchange.Send(kBlock, response, error), kPmtHeader);
    ASSERT_FALSE(trace.Messages().empty());
    EXPECT_EQ(trace.Messages().back(), "Header Response ACK Sent");
}

// The number of times kBlock appears among the writes is the number of sends. CES and Paymentech
// stop at the third refusal of a message, after three sends; the NDC and VisaNet cases go past
// that and still succeed.
TEST(DepositExchange, RefusedMessagesGoAgainWithinEachHostsLimit) {
    const Case cases[] = {
        {"CES: NAK twice, then ACK: three sends in all",
         DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(NAK).Reply(NAK).Reply(ACK + kAnswer); },
         {{kBlock, kDone, kAnswer}},
         {kBlock, kBlock, kBlock, ACK}},
        {"CES: a third NAK",
         DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(NAK).Reply(NAK).Reply(NAK); },
         {{kBlock, kError, "", "Excessive Retries"}},
         {kBlock, kBlock, kBlock}},
        {"CES: ENQ in place of the ACK is a refusal too",
         DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ENQ).Reply(NAK).Reply(ENQ); },
         {{kBlock, kError, "", "Excessive Retries"}},
         {kBlock, kBlock, kBlock}},
        {"CES: DC2 restarts the wait and is no retry",
         DepositHost::kCes,
         [](ScriptedLine& l) {
             // After the first NAK, each send gets DC2 at 15 s and its real reply 15 s later, 30 s
             // in all. That is past the 20 s limit for an ACK, so the case passes only if DC2
             // starts the wait again. Two NAKs make three sends, the most CES allows, so a DC2
             // counted as a retry would fail it.
             l.Send(ENQ).Reply(NAK).Reply(DC2, 15).Send(NAK, 15).Reply(DC2, 15).Send(ACK + kAnswer, 15);
         },
         {{kBlock, kDone, kAnswer}},
         {kBlock, kBlock, kBlock, ACK}},
        {"Paymentech: CES's limit",
         DepositHost::kPaymentech,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(NAK).Reply(NAK).Reply(NAK); },
         {{kBlock, kPmtError, "", "Excessive Retries"}},
         {kBlock, kBlock, kBlock}},
        {"NDC: no limit",
         DepositHost::kNdc,
         [](ScriptedLine& l) {
             // Four refusals, one of them an ENQ, then the ACK: the block goes out five times,
             // where CES would have given up after three.
             l.Send(ENQ).Reply(NAK).Reply(NAK).Reply(ENQ).Reply(NAK).Reply(ACK + kAnswer);
         },
         {{kBlock, kDone, kAnswer}},
         {kBlock, kBlock, kBlock, kBlock, kBlock, ACK}},
        {"VisaNet: no limit",
         DepositHost::kVisaNet,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(NAK).Reply(NAK).Reply(NAK).Reply(SYN).Send(BEL); },
         {{kBlock, kDone}},
         {kBlock, kBlock, kBlock, kBlock}},
    };
    for (const Case& c : cases) RunCase(c);
}

// Each NAK asks for the whole answer again. CES and Paymentech send at most three, NDC and VisaNet
// four, and the bad answer after the last one ends the call without another NAK. The last two
// cases have no answer at all: NDC sends its four NAKs for that too, CES sends none.
TEST(DepositExchange, ABadCheckByteIsNakedAndTheWholeAnswerReadAgainWithinEachHostsLimit) {
    const Case cases[] = {
        {"CES: three bad, then good",
         DepositHost::kCes,
         [](ScriptedLine& l) {
             // The first bad answer follows the block; the three NAKs bring two more bad ones and
             // then the good one, which gets the ACK.
             l.Send(ENQ).Reply(ACK + kBadAnswer).Reply(kBadAnswer).Reply(kBadAnswer).Reply(kAnswer);
         },
         {{kBlock, kDone, kAnswer}},
         {kBlock, NAK, NAK, NAK, ACK}},
        {"CES: the fourth bad one",
         DepositHost::kCes,
         [](ScriptedLine& l) {
             l.Send(ENQ).Reply(ACK + kBadAnswer).Reply(kBadAnswer).Reply(kBadAnswer).Reply(kBadAnswer);
         },
         {{kBlock, kError, "", "Bad Response Msg LRC"}},
         {kBlock, NAK, NAK, NAK}},
        {"CES: a resend counted before leaves two NAKs",
         DepositHost::kCes,
         [](ScriptedLine& l) {
             // Resends and NAKs draw on the same allowance of three: one resend of the block
             // leaves two NAKs, so the third bad answer is already the last.
             l.Send(ENQ).Reply(NAK).Reply(ACK + kBadAnswer).Reply(kBadAnswer).Reply(kBadAnswer);
         },
         {{kBlock, kError, "", "Bad Response Msg LRC"}},
         {kBlock, kBlock, NAK, NAK}},
        {"Paymentech: CES's limit",
         DepositHost::kPaymentech,
         [](ScriptedLine& l) {
             l.Send(ENQ).Reply(kBadAnswer).Reply(kBadAnswer).Reply(kBadAnswer).Reply(kBadAnswer);
         },
         {{kBlock, kPmtError, "", "Bad Response Msg LRC"}},
         {kBlock, NAK, NAK, NAK}},
        {"NDC: four bad, then good",
         DepositHost::kNdc,
         [](ScriptedLine& l) {
             // One bad answer after the block and three from the loop make four, each met with a
             // NAK; the fourth NAK brings the good answer.
             l.Send(ENQ).Reply(ACK + kBadAnswer);
             for (int i = 0; i < 3; ++i) l.Reply(kBadAnswer);
             l.Reply(kAnswer);
         },
         {{kBlock, kDone, kAnswer}},
         {kBlock, NAK, NAK, NAK, NAK, ACK}},
        {"VisaNet: the fifth bad one",
         DepositHost::kVisaNet,
         [](ScriptedLine& l) {
             // One bad answer and four more from the loop make five. Four are met with a NAK and
             // the fifth ends the call.
             l.Send(ENQ).Reply(kBadAnswer);
             for (int i = 0; i < 4; ++i) l.Reply(kBadAnswer);
         },
         {{kTrailer, kError, "", "Bad Response Msg LRC"}},
         {kTrailer, NAK, NAK, NAK, NAK}},
        {"NDC: an answer that never comes is NAKed four times",
         DepositHost::kNdc,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK); },
         {{kBlock, kError, "", "Rcv Response Msg Timeout"}},
         {kBlock, NAK, NAK, NAK, NAK}},
        {"CES: an answer that never comes",
         DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK); },
         {{kBlock, kError, "", "Rcv Response Msg Timeout"}},
         {kBlock}},
    };
    for (const Case& c : cases) RunCase(c);
}

// The first acknowledgement of a run may be either byte; from then on each must differ from the
// one before. The two error texts are spaced differently after the comma, and the expectations
// hold each as it stands.
TEST(DepositExchange, VisaNetAcknowledgementsMustAlternate) {
    const Case cases[] = {
        {"ACK after ACK",
         DepositHost::kVisaNet,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK).Send(ENQ).Reply(ACK); },
         {{kBlock, kDone}, {kBlock, kError, "", "Sync error,expected BEL rcvd ACK"}},
         {kBlock, kBlock}},
        {"BEL after BEL",
         DepositHost::kVisaNet,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(BEL).Send(ENQ).Reply(BEL); },
         {{kBlock, kDone}, {kBlock, kError, "", "Sync error, expected ACK rcvd BEL"}},
         {kBlock, kBlock}},
        {"the alternation runs on across the batch",
         DepositHost::kVisaNet,
         [](ScriptedLine& l) {
             // The host acknowledges with ACK, BEL, ACK, ACK. The first three alternate; the
             // fourth repeats the third, which shows that the check follows the last byte received
             // and not just the first pair.
             l.Send(ENQ).Reply(ACK).Send(ENQ).Reply(BEL).Send(ENQ).Reply(ACK).Send(ENQ).Reply(ACK);
         },
         {{kBlock, kDone},
          {kBlock, kDone},
          {kBlock, kDone},
          {kBlock, kError, "", "Sync error,expected BEL rcvd ACK"}},
         {kBlock, kBlock, kBlock, kBlock}},
        {"BEL means nothing to CES",
         DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(BEL); },
         {{kBlock, kError, "", "Internal Error"}},
         {kBlock}},
    };
    for (const Case& c : cases) RunCase(c);
}

// Covers the ways a call can fail without a refusal. A lost carrier is kept apart from a missing
// answer: VisaNet, which would send NAK for a bad answer, writes nothing more once the line is
// gone.
TEST(DepositExchange, TheHostsSilenceAndItsHangingUp) {
    // The delays are chosen to land in the third wait. ENQ at 25 s comes after two waits of 10 s.
    // ACK at 41 s comes after two waits of 20 s, each followed by an ENQ from our side, which is
    // why two ENQs stand among the writes.
    const Case cases[] = {
        {"no ENQ in three waits",
         DepositHost::kCes,
         [](ScriptedLine&) {},
         {{kBlock, kError, "", "ENQ Wait Timeout"}},
         {}},
        {"no ENQ in three waits (Paymentech)",
         DepositHost::kPaymentech,
         [](ScriptedLine&) {},
         {{kBlock, kPmtError, "", "ENQ Wait Timeout"}},
         {}},
        {"ENQ in the third wait",
         DepositHost::kVisaNet,
         [](ScriptedLine& l) { l.Send(ENQ, 25).Reply(ACK); },
         {{kBlock, kDone}},
         {kBlock}},
        {"NAK in place of ENQ asks for the message",
         DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(NAK).Reply(ACK + kAnswer); },
         {{kBlock, kDone, kAnswer}},
         {kBlock, ACK}},
        {"EOT while waiting for ENQ",
         DepositHost::kNdc,
         [](ScriptedLine& l) { l.Send(EOT); },
         {{kBlock, kError, "", "HOST Disconnect"}},
         {}},
        {"EOT before any message (Paymentech)",
         DepositHost::kPaymentech,
         [](ScriptedLine& l) { l.Send(EOT); },
         {{kBlock, kPmtError, "", "HOST Disconnect"}},
         {}},
        {"no ACK (CES)",
         DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(ENQ); },
         {{kBlock, kError, "", "ACK Timeout"}},
         {kBlock}},
        {"no ACK: ENQ twice, then the error (NDC)",
         DepositHost::kNdc,
         [](ScriptedLine& l) { l.Send(ENQ); },
         {{kBlock, kError, "", "ACK Timeout"}},
         {kBlock, ENQ, ENQ}},
        {"ACK after the second ENQ (VisaNet)",
         DepositHost::kVisaNet,
         [](ScriptedLine& l) { l.Send(ENQ).Send(ACK, 41); },
         {{kBlock, kDone}},
         {kBlock, ENQ, ENQ}},
        {"carrier lost in the answer (CES)",
         DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK + kCutAnswer).DropCarrier(); },
         {{kBlock, kError, "", "Line Disconnected"}},
         {kBlock}},
        {"carrier lost in the answer: no NAK (VisaNet)",
         DepositHost::kVisaNet,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(kCutAnswer).DropCarrier(); },
         {{kTrailer, kError, "", "Line Disconnected"}},
         {kTrailer}},
        {"write refused",
         DepositHost::kCes,
         [](ScriptedLine& l) {
             // Write 0 is the first one, so the block itself is refused. The list of writes has
             // one entry, which shows that the block is not tried again.
             l.FailWrite(0);
             l.Send(ENQ);
         },
         {{kBlock, kError, "", "Send Timeout"}},
         {""}},
    };
    for (const Case& c : cases) RunCase(c);
}

TEST(DepositExchange, WaitsLastTheirWholeSecondsOnTheLine) {
    struct Row {
        const char* name;
        DepositHost host;
        std::function<void(ScriptedLine&)> host_side;
        // Seconds from the start of Send to its return, all retries included.
        int seconds;
    };
    const Row rows[] = {
        // Three ENQ waits of 10 s each.
        {"ENQ", DepositHost::kCes, [](ScriptedLine&) {}, 30},
        // 20 s for the ACK, then nothing more.
        {"ACK (CES)", DepositHost::kCes, [](ScriptedLine& l) { l.Send(ENQ); }, 20},
        // Three ACK waits, ENQ sent after the first two.
        {"ACK (NDC)", DepositHost::kNdc, [](ScriptedLine& l) { l.Send(ENQ); }, 60},
        // 20 s for the STX.
        // 15 s for the check byte.
        {"check byte (CES)", DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK + STX + "AOK" + ETX); }, 15},
        // 5 s for the check byte, then four NAKs each followed by 5 s for the answer's first byte.
        {"check byte (NDC)", DepositHost::kNdc,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK + STX + "AOK" + ETX); }, 25},
        {"STX (CES)", DepositHost::kCes, [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK); }, 20},
    };
    for (const Row& r : rows) {
        ScriptedLine line;
        r.host_side(line);
        // Only the difference is compared, so the test does not depend on where the line's clock
        // begins.
        const auto start = line.now();
        DepositExchange exchange(line, r.host);
        std::string response, error;
        // Every row has to end in an error, and 13 is the error of CES and NDC alike; a Paymentech
        // row would need 15.
        EXPECT_EQ(exchange.Send(kBlock, response, error), kError) << r.name;
        EXPECT_EQ(line.now() - start, r.seconds) << r.name;
    }
}

TEST(DepositExchange, CardNumbersInATracedDepositLineKeepTheirLastFourDigits) {
    testing::DepositTraceCapture trace;
    ScriptedLine line;
    line.Send(ENQ).Reply(ACK);
    // VisaNet takes a block with a bare ACK, so one ACK completes the message and no answer has to
    // be scripted.
    DepositExchange exchange(line, DepositHost::kVisaNet);
    // A card number alone (16 digits), a run of 23 digits (a card number glued to the fields
    // around it), and a short field that stays.
    const std::string message = FrameDepositLine("D4111111111111111 0012 54111111111111110000125", kEtb);
    std::string response, error;
    ASSERT_EQ(exchange.Send(message, response, error), kDone);
    ASSERT_EQ(line.writes().front(), message) << "the host gets the line as it stands";
    const auto messages = trace.Messages();
    // Guards the index below: entry 0 is the ENQ, entry 1 the message sent.
    ASSERT_GE(messages.size(), 2u);
    // The 16 digits become 12 stars and the last four, the 23 digits 19 stars and the last four;
    // "0012" is shorter than 13 and stays.
    const std::string shown = "SND MSG: |<02>D************1111 0012 *******************0125<17>";
    // Finding the text at position 0 is a prefix test: the check byte and the closing bar that
    // follow are left out of the comparison.
    EXPECT_EQ(messages[1].rfind(shown, 0), 0u) << messages[1];
    // Both long numbers contain these six digits, so this catches a copy of either one in any
    // other trace line.
    EXPECT_EQ(trace.Text().find("411111"), std::string::npos);
}

// The EOT here arrives while an answer is awaited and is dropped; the same byte in place of an ENQ
// ends the Paymentech call with outcome 4. After the final answer a missing EOT changes nothing
// for the caller: DLE EOT still goes out and the outcome is 12.
TEST(DepositExchange, KeepAlivesHoldTheAnswerOpenAndAMissingEotStillEndsTheCall) {
    // The first answer comes 45 s after the ACK, in steps of 15 s, and is taken because DC2 and
    // SYN each start the 20 s again. The second comes after 21 s with nothing before it and is one
    // second too late.
    const Case cases[] = {
        {"DC2 then SYN, 15 s apart, before the answer",
         DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK).Send(DC2, 15).Send(SYN, 15).Send(kAnswer, 15); },
         {{kBlock, kDone, kAnswer}},
         {kBlock, ACK}},
        {"the answer 21 s after the ACK",
         DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK).Send(kAnswer, 21); },
         {{kBlock, kError, "", "Rcv Response Msg Timeout"}},
         {kBlock}},
        {"EOT skipped while waiting for the answer",
         DepositHost::kPaymentech,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK).Send(EOT + kAnswer).Reply(EOT); },
         {{kTrailer, kPmtAck}, {"", kPmtTrailer, kAnswer}},
         {kTrailer, ACK, DLE_EOT}},
        {"no EOT after the final answer",
         DepositHost::kCes,
         [](ScriptedLine& l) { l.Send(ENQ).Reply(ACK + kAnswer); },
         {{kTrailer, kFinished, kAnswer}},
         {kTrailer, ACK, DLE_EOT}},
    };
    for (const Case& c : cases) RunCase(c);
}

}  // namespace
}  // namespace pos::batch
