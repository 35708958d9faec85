// Whole deposit exchanges written out byte by byte from the line rules, by someone who never saw
// the exchange: the frames must come out of FrameDepositLine as written, and DepositExchange must
// put exactly the poster's bytes on the line against the host's.

#include "batchtools/posting/tests/exchange_cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "batchtools/posting/deposit_exchange.h"
#include "batchtools/posting/tests/deposit_trace_capture.h"
#include "common/hostline/lrc.h"
#include "common/hostline/tests/scripted_line.h"

namespace pos::batch {
namespace exchange_oracle {

using oracle::ExchangeStep;
using oracle::LineSide;

bool IsFrame(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<std::uint8_t>(bytes.front()) == cr::kStx;
}

// The host's side as the script of a line: what comes before the poster's first write is sent at
// once, the rest follows the poster's write just before it.
void ScriptHost(const std::vector<ExchangeStep>& steps, cr::testing::ScriptedLine& line) {
    bool after_poster = false;
    for (const ExchangeStep& s : steps) {
        if (s.from == LineSide::kPoster) {
            after_poster = true;
            continue;
        }
        if (after_poster) {
            line.Reply(std::string(s.bytes));
        } else {
            line.Send(std::string(s.bytes));
        }
        after_poster = false;
    }
}

std::vector<std::string> PosterFrames(const std::vector<ExchangeStep>& steps) {
    std::vector<std::string> frames;
    for (const ExchangeStep& s : steps) {
        if (s.from == LineSide::kPoster && IsFrame(s.bytes)) frames.emplace_back(s.bytes);
    }
    return frames;
}

std::string PosterBytes(const std::vector<ExchangeStep>& steps) {
    std::string all;
    for (const ExchangeStep& s : steps) {
        if (s.from == LineSide::kPoster) all += s.bytes;
    }
    return all;
}

// Every frame the poster writes is STX, its deposit line, the end byte and the check byte.
void ExpectFramesAsWritten(const std::vector<ExchangeStep>& steps) {
    for (const std::string& frame : PosterFrames(steps)) {
        const std::string line = frame.substr(1, frame.size() - 3);
        const auto end = static_cast<std::uint8_t>(frame[frame.size() - 2]);
        EXPECT_EQ(FrameDepositLine(line, end), frame) << line;
    }
}

struct Call {
    int outcome;
    std::string response;  // empty: none expected
};

// Hands the poster's frames to the exchange one by one and checks every outcome, then the bytes
// the host got against the poster's side of the steps. A call beyond the frames sends nothing and
// waits for the answer.
void RunExchange(const std::vector<ExchangeStep>& steps, DepositHost host, const std::vector<Call>& calls) {
    testing::DepositTraceCapture trace;
    cr::testing::ScriptedLine line;
    ScriptHost(steps, line);
    DepositExchange exchange(line, host);
    const std::vector<std::string> frames = PosterFrames(steps);
    ASSERT_FALSE(frames.empty());
    const std::string last_frame = frames.back();
    exchange.set_final_message_test([&](std::string_view framed) { return framed == last_frame; });
    ASSERT_GE(calls.size(), frames.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i + 1));
        std::string response, error;
        const std::string message = i < frames.size() ? frames[i] : std::string();
        EXPECT_EQ(exchange.Send(message, response, error), calls[i].outcome) << error;
        EXPECT_EQ(response, calls[i].response);
    }
    EXPECT_EQ(line.written(), PosterBytes(steps));
    EXPECT_TRUE(line.script_done());
}

// The host's frames of a list: its answers.
std::vector<std::string> HostFrames(const std::vector<ExchangeStep>& steps) {
    std::vector<std::string> frames;
    for (const ExchangeStep& s : steps) {
        if (s.from == LineSide::kHost && IsFrame(s.bytes)) frames.emplace_back(s.bytes);
    }
    return frames;
}

TEST(ExchangeOracle, FramesAreTheLinesWithTheirEndAndCheckByte) {
    for (const auto* steps : {&oracle::kVsnExchange, &oracle::kVsnSyncErrorExchange, &oracle::kPmtExchange}) {
        ExpectFramesAsWritten(*steps);
        // The host's answers carry the same check byte.
        for (const std::string& answer : HostFrames(*steps)) {
            EXPECT_EQ(cr::ComputeLrc(answer.substr(0, answer.size() - 1)),
                      static_cast<std::uint8_t>(answer.back()))
                << answer;
        }
    }
}

// VisaNet: blocks 1-3 done (2), the trailer's answer ends the exchange (12).
TEST(ExchangeOracle, VisaNetBatchAnsweredGoodBatch) {
    const std::string answer = HostFrames(oracle::kVsnExchange).at(0);
    RunExchange(oracle::kVsnExchange, DepositHost::kVisaNet, {{2, ""}, {2, ""}, {2, ""}, {12, answer}});
}

// The host takes the trailer block too (BEL, the turn after the detail's ACK): the trailer is
// done (2) and the answer is awaited without a write (12).
TEST(ExchangeOracle, VisaNetTrailerAcknowledgedBeforeTheAnswer) {
    std::vector<ExchangeStep> steps = oracle::kVsnExchange;
    const std::string answer = HostFrames(steps).at(0);
    std::size_t trailer = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].from == LineSide::kPoster && IsFrame(steps[i].bytes)) trailer = i;
    }
    steps.insert(steps.begin() + static_cast<long>(trailer) + 1, ExchangeStep{LineSide::kHost, "\x07"});
    RunExchange(steps, DepositHost::kVisaNet, {{2, ""}, {2, ""}, {2, ""}, {2, ""}, {12, answer}});
}

// The second ACK in a row is an error (13) and nothing follows the parameter block.
TEST(ExchangeOracle, VisaNetTwoAcksInARowStopTheBatch) {
    RunExchange(oracle::kVsnSyncErrorExchange, DepositHost::kVisaNet, {{2, ""}, {13, ""}});
}

// Paymentech: the header's answer (3), records acknowledged (2), the trailer's answer followed by
// EOT and DLE EOT (14).
TEST(ExchangeOracle, PaymentechBatchAnsweredAtHeaderAndTrailer) {
    const std::vector<std::string> answers = HostFrames(oracle::kPmtExchange);
    ASSERT_EQ(answers.size(), 2u);
    RunExchange(oracle::kPmtExchange, DepositHost::kPaymentech,
                {{3, answers[0]}, {2, ""}, {2, ""}, {14, answers[1]}});
}

TEST(ExchangeOracle, CheckByteOfHandWorkedTexts) {
    for (const oracle::LrcCase& c : oracle::kLrcCases) {
        EXPECT_EQ(cr::ComputeLrc(c.text), c.lrc) << ::testing::PrintToString(std::string(c.text));
    }
}

}  // namespace exchange_oracle
}  // namespace pos::batch
