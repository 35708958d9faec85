/*
 * Tests the waits that listen to a card host, each on a ScriptedLine that plays the host's bytes
 * after given delays on its own clock, so no real time passes. The cases fix which bytes end a
 * wait, which are skipped as noise, and whether keep-alives restart the time limit. The waits
 * follow the order of an exchange: ENQ, the answer to the request, STX, the text through ETX, the
 * check byte, EOT. Limits are tested on both sides, since the exchanges choose their error texts
 * by how a wait ended.
 */
#include "creditauth/exchange/line_waits.h"

#include <gtest/gtest.h>

#include "common/hostline/tests/scripted_line.h"

namespace pos::cr {
namespace {

using namespace std::string_literals;
using testing::ScriptedLine;

constexpr std::uint8_t ENQ = 0x05, EOT = 0x04, NAK = 0x15, ACK = 0x06, STX = 0x02, DC2 = 0x12, SYN = 0x16;

TEST(WaitEnq, EndsAtEnqOrEotAndSkipsOtherBytes) {
    struct Case {
        const char* name;
        std::string host;
        EnqWait kind;
        bool ok;
        std::uint8_t last;
    };
    // Where a byte other than ENQ decides the case, an ENQ mostly follows it, so a wait that
    // wrongly read on would end with a different last byte. The same NAK and ENQ give ENQ in the
    // common wait and NAK in the CES wait.
    const Case cases[] = {
        {"ENQ after noise", "xy\x05"s, EnqWait::kEnqOnly, true, ENQ},
        {"EOT", "\x04\x05"s, EnqWait::kEnqOnly, false, EOT},
        {"NAK skipped by the common wait", "\x15\x05"s, EnqWait::kEnqOnly, true, ENQ},
        {"NAK ends the CES wait", "\x15\x05"s, EnqWait::kEnqOrNak, true, NAK},
        {"ACK skipped by the CES wait", "\x06\x05"s, EnqWait::kEnqOrNak, true, ENQ},
        {"EOT ends the CES wait", "\x04"s, EnqWait::kEnqOrNak, false, EOT},
    };
    for (const auto& c : cases) {
        ScriptedLine line;
        line.Send(c.host);
        // A value that no case expects, so the wait is seen to set it.
        std::uint8_t last = 0xFF;
        EXPECT_EQ(WaitEnq(line, last, c.kind), c.ok) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
}

TEST(WaitEnq, GivesUpAfterTenSecondsOfSilenceOrOfNoise) {
    ScriptedLine silent;
    const auto start = silent.now();
    std::uint8_t last = 0xFF;
    EXPECT_FALSE(WaitEnq(silent, last));
    // Silence leaves 0 and not the caller's old value, so a caller can tell it from an EOT.
    EXPECT_EQ(last, 0);
    EXPECT_EQ(silent.now() - start, 10);

    // A byte every 4 s keeps each read short, but 12 s in all is past the 10.
    ScriptedLine noisy;
    noisy.Send("a", 4).Send("b", 4).Send("c", 4).Send("\x05", 1);
    EXPECT_FALSE(WaitEnq(noisy, last));
    // The c arrives at 12 s and is still taken in; the limit stops the wait before the next read,
    // so the ENQ at 13 s is not seen.
    EXPECT_EQ(last, 'c');

    // ENQ 9 s in is in time.
    ScriptedLine slow;
    slow.Send("\x05", 9);
    EXPECT_TRUE(WaitEnq(slow, last));
}

TEST(WaitEnq, EndsWhenTheCarrierDrops) {
    ScriptedLine line;
    // The ENQ is scripted after the drop and must not count as an invitation to send.
    line.DropCarrier(3).Send("\x05");
    std::uint8_t last = 0;
    EXPECT_FALSE(WaitEnq(line, last));
    EXPECT_FALSE(line.IsCarrierDetected());
}

TEST(WaitStx, EndsAtStxAndFailsAtEotOrNak) {
    struct Case {
        const char* name;
        std::string host;
        bool ok;
        std::uint8_t last;
    };
    // An STX follows each deciding byte, so failing at EOT or NAK means the wait stopped there and
    // did not read on to the STX.
    const Case cases[] = {
        {"STX after noise", "ab\x06\x02"s, true, STX},
        {"EOT", "\x04\x02"s, false, EOT},
        {"NAK", "x\x15\x02"s, false, NAK},
        {"ENQ is noise", "\x05\x02"s, true, STX},
    };
    for (const auto& c : cases) {
        ScriptedLine line;
        line.Send(c.host);
        std::uint8_t last = 0xFF;
        EXPECT_EQ(WaitStx(line, last), c.ok) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
}

TEST(WaitStx, KeepAlivesRestartTheClock) {
    for (std::uint8_t keep_alive : {DC2, SYN}) {
        ScriptedLine line;
        const std::string k(1, static_cast<char>(keep_alive));
        // The STX comes after 10+10+10+14 = 44 s, far past 15, but no gap between two bytes
        // reaches 15.
        line.Send(k, 10).Send(k, 10).Send(k, 10).Send("\x02", 14);
        std::uint8_t last = 0;
        EXPECT_TRUE(WaitStx(line, last)) << int(keep_alive);
    }
    // Other bytes do not: 20 s have passed when the STX would come.
    ScriptedLine noise;
    noise.Send("a", 10).Send("b", 10).Send("\x02", 1);
    std::uint8_t last = 0;
    EXPECT_FALSE(WaitStx(noise, last));
    // The b at 20 s is the last byte read; the STX due at 21 s is left alone.
    EXPECT_EQ(last, 'b');
}

TEST(WaitStx, FifteenSecondsOrTheHostsOwn) {
    ScriptedLine silent;
    auto start = silent.now();
    std::uint8_t last = 0xFF;
    EXPECT_FALSE(WaitStx(silent, last));
    EXPECT_EQ(last, 0);
    EXPECT_EQ(silent.now() - start, 15);

    ScriptedLine slow_host;
    start = slow_host.now();
    // The third argument replaces the 15 seconds for hosts that need longer.
    EXPECT_FALSE(WaitStx(slow_host, last, 32));
    EXPECT_EQ(slow_host.now() - start, 32);

    ScriptedLine late;
    late.Send("\x02", 20);
    EXPECT_FALSE(WaitStx(late, last));
    ScriptedLine in_time_for_32;
    // 30 s is beyond the default limit and within 32, so this passes only if the argument is
    // honoured.
    in_time_for_32.Send("\x02", 30);
    EXPECT_TRUE(WaitStx(in_time_for_32, last, 32));
}

TEST(WaitStx, EndsWhenTheCarrierDrops) {
    ScriptedLine line;
    line.DropCarrier(3).Send("\x02");
    std::uint8_t last = 0;
    EXPECT_FALSE(WaitStx(line, last));
    EXPECT_FALSE(line.IsCarrierDetected());
}

TEST(WaitAuthRspMsg, CollectsTheTextThroughEtx) {
    ScriptedLine line;
    line.Send(
        "AP123456\x1c"
        "1215\x03\x7f"s);
    // The caller puts the STX in first; the wait appends what follows, so the finished string runs
    // from STX through ETX.
    std::string response = "\x02";
    std::uint8_t last = 0;
    ASSERT_TRUE(WaitAuthRspMsg(line, response, last));
    EXPECT_EQ(response,
              "\x02"
              "AP123456\x1c"
              "1215\x03"s);
    EXPECT_EQ(last, 0x03);
    std::uint8_t check = 0;
    ASSERT_TRUE(ReadCheckByte(line, check)) << "the check byte is left for its own read";
    // 0x7f would be refused inside the text. A check byte may have such a value, which is why it
    // needs a read of its own.
    EXPECT_EQ(check, 0x7f);
}

TEST(WaitAuthRspMsg, RefusesBadBytesLongTextsAndSlowHosts) {
    struct Case {
        const char* name;
        std::string host;
        bool accept_rs;
        bool ok;
    };
    // The limit of 150 counts the ETX but not the STX already in the string: 149 letters and ETX
    // pass, 150 letters and ETX do not. RS is accepted only when the caller asks for it.
    const Case cases[] = {
        {"150 bytes with the ETX", std::string(149, 'A') + "\x03", false, true},
        {"151 bytes with the ETX", std::string(150, 'A') + "\x03", false, false},
        {"a control byte",
         "AP\x07"
         "1\x03"s,
         false, false},
        {"RS for the common links",
         "AP\x1e"
         "1\x03"s,
         false, false},
        {"RS for NOVA",
         "AP\x1e"
         "1\x03"s,
         true, true},
        {"DEL", "AP\x7f\x03"s, false, false},
        {"a byte above 0x7e", "AP\x80\x03"s, false, false},
    };
    for (const auto& c : cases) {
        ScriptedLine line;
        line.Send(c.host);
        std::string response = "\x02";
        std::uint8_t last = 0;
        EXPECT_EQ(WaitAuthRspMsg(line, response, last, c.accept_rs), c.ok) << c.name;
    }

    ScriptedLine silent;
    std::string response = "\x02";
    std::uint8_t last = 0;
    EXPECT_FALSE(WaitAuthRspMsg(silent, response, last));

    // Each byte in 3 s, but the second comes 6 s after the wait began.
    ScriptedLine slow;
    // The ETX follows B without delay, so the refusal is due to the time taken and not to a
    // missing end.
    slow.Send("A", 3).Send("B", 3).Send("\x03", 0);
    response = "\x02";
    EXPECT_FALSE(WaitAuthRspMsg(slow, response, last));
}

TEST(ReadCheckByte, WaitsFiveSeconds) {
    ScriptedLine in_time;
    // The limit is inclusive: a byte at exactly 5 s counts, one at 6 s does not.
    in_time.Send("\x41", 5);
    std::uint8_t b = 0;
    EXPECT_TRUE(ReadCheckByte(in_time, b));
    EXPECT_EQ(b, 0x41);
    ScriptedLine late;
    late.Send("\x41", 6);
    EXPECT_FALSE(ReadCheckByte(late, b));
}

TEST(WaitEot, EndsAtEotOrAfterFifteenSeconds) {
    ScriptedLine line;
    // ENQ and ACK ahead of the EOT are skipped.
    line.Send("\x05\x06\x04"s);
    EXPECT_TRUE(WaitEot(line));

    ScriptedLine silent;
    const auto start = silent.now();
    EXPECT_FALSE(WaitEot(silent));
    EXPECT_EQ(silent.now() - start, 15);

    // Keep-alives do not stretch it.
    ScriptedLine kept;
    // The DC2 bytes come at 6, 12 and 18 s and the EOT at 19 s. Unlike WaitStx, this wait keeps to
    // 15 s from its start.
    kept.Send("\x12", 6).Send("\x12", 6).Send("\x12", 6).Send("\x04", 1);
    EXPECT_FALSE(WaitEot(kept));
}

TEST(WaitReqAcknowledgement, EndsAtTheHostsAnswerBytes) {
    // True means that the host answered, not that it agreed: NAK and EOT return true as well, and
    // the caller must look at the byte. The z in front is noise to be skipped.
    for (std::uint8_t b : {ENQ, ACK, STX, NAK, EOT}) {
        ScriptedLine line;
        line.Send(std::string("z") + static_cast<char>(b));
        std::uint8_t got = 0;
        EXPECT_TRUE(WaitReqAcknowledgement(line, got)) << int(b);
        EXPECT_EQ(got, b);
    }
}

TEST(WaitReqAcknowledgement, KeepAlivesRestartTheFifteenSeconds) {
    for (std::uint8_t keep_alive : {DC2, SYN}) {
        ScriptedLine line;
        const std::string k(1, static_cast<char>(keep_alive));
        // 44 s in all, yet each byte comes within 15 s of the one before.
        line.Send(k, 10).Send(k, 10).Send(k, 10).Send("\x06", 14);
        std::uint8_t got = 0;
        EXPECT_TRUE(WaitReqAcknowledgement(line, got)) << int(keep_alive);
        EXPECT_EQ(got, ACK);
    }
    // Other bytes do not.
    ScriptedLine noise;
    // Noise at 10 and 20 s leaves the clock running, so the ACK at 21 s is too late.
    noise.Send("a", 10).Send("b", 10).Send("\x06", 1);
    std::uint8_t got = 0;
    EXPECT_FALSE(WaitReqAcknowledgement(noise, got));

    ScriptedLine silent;
    const auto start = silent.now();
    EXPECT_FALSE(WaitReqAcknowledgement(silent, got));
    EXPECT_EQ(silent.now() - start, 15);
}

}  // namespace
}  // namespace pos::cr
