/*
 * Runs the four waits for host control bytes against a scripted line and checks what each returns,
 * how many seconds pass on the line's own clock, and which trace message it leaves. A case scripts
 * the host's bytes first and then calls the wait, which takes them in order. Tests that check
 * messages also hold a trace capture, which must be alive during the wait because it registers the
 * program's log and withdraws it when destroyed.
 */
#include "batchtools/posting/deposit_waits.h"

#include <gtest/gtest.h>

#include <functional>

#include "batchtools/posting/tests/deposit_trace_capture.h"
#include "common/hostline/tests/scripted_line.h"

namespace pos::batch {
namespace {

using cr::testing::ScriptedLine;

TEST(DepositWaits, WaitAckNamesWhatCameInItsTraceLine) {
    struct Row {
        std::string host;
        std::uint8_t got;
        const char* traced;
    };
    // The leading x in the first row is passed over without a message of its own. Any other listed
    // control byte ends the wait and is returned, so a nonzero result alone does not mean ACK.
    const Row rows[] = {
        {"x\x06", 0x06, "ACK Received"},
        {"\x02", 0x02, "STX Received while waiting ACK"},
        {"\x04", 0x04, "EOT Received while waiting ACK"},
        {"\x05", 0x05, "ENQ Received while waiting ACK"},
        {"\x07", 0x07, "BEL Received while waiting ACK"},
        {"\x12", 0x12, "DC2 Received while waiting ACK"},
        {"\x15", 0x15, "NAK Received while waiting ACK"},
        {"\x16", 0x16, "SYN Received while waiting ACK"},
        {"", 0, "Timeout while waiting ACK"},
    };
    for (const Row& r : rows) {
        // Made anew for each row, so the log holds this row's message alone and the comparison
        // with a one-element list works.
        testing::DepositTraceCapture trace;
        ScriptedLine line;
        if (!r.host.empty()) line.Send(r.host);
        EXPECT_EQ(WaitAck(line), r.got) << r.traced;
        EXPECT_EQ(trace.Messages(), std::vector<std::string>{r.traced});
    }
}

TEST(DepositWaits, EachWaitEndsOnceMoreThanItsSecondsHavePassed) {
    struct Row {
        const char* name;
        std::function<void(ScriptedLine&)> host_side;
        // WaitStx and WaitEot return a bool, so the lambdas below turn true into the awaited byte
        // to fit one table.
        std::function<int(ScriptedLine&)> wait;  // the byte that ended it, 0 when it ran out
        int got;
        int seconds;
    };
    const auto enq = [](ScriptedLine& l) { return static_cast<int>(WaitEnq(l)); };
    const auto ack = [](ScriptedLine& l) { return static_cast<int>(WaitAck(l)); };
    const auto stx = [](ScriptedLine& l) { return WaitStx(l) ? 0x02 : 0; };
    const auto eot = [](ScriptedLine& l) { return WaitEot(l) ? 0x04 : 0; };
    // A byte arriving exactly at the limit still counts. Noise at 15 s and 21 s ends the 20 s ACK
    // wait, and the ACK queued behind it is not accepted. DC2 and SYN restart the STX count, hence
    // 19 + 19 + 19 = 57, while plain noise gives 19 + 2 = 21 and a timeout.
    const Row rows[] = {
        {"ENQ after 10 s", [](ScriptedLine& l) { l.Send("\x05", 10); }, enq, 0x05, 10},
        {"NAK ends the ENQ wait", [](ScriptedLine& l) { l.Send("a\x15"); }, enq, 0x15, 0},
        {"silence: ENQ", [](ScriptedLine&) {}, enq, 0, 10},
        // Bytes every 4 s keep each read short, but 12 s in all is past the 10.
        {"noise: ENQ", [](ScriptedLine& l) { l.Send("a", 4).Send("b", 4).Send("c", 4).Send("\x05"); }, enq, 0,
         12},
        {"ACK after 20 s", [](ScriptedLine& l) { l.Send("\x06", 20); }, ack, 0x06, 20},
        {"silence: ACK", [](ScriptedLine&) {}, ack, 0, 20},
        {"noise: ACK", [](ScriptedLine& l) { l.Send("a", 15).Send("b", 6).Send("\x06"); }, ack, 0, 21},
        {"STX after DC2 and SYN",
         [](ScriptedLine& l) { l.Send("\x12", 19).Send("\x16", 19).Send("\x02", 19); }, stx, 0x02, 57},
        {"noise does not restart the STX wait",
         [](ScriptedLine& l) { l.Send("a", 19).Send("b", 2).Send("\x02"); }, stx, 0, 21},
        {"EOT after 20 s", [](ScriptedLine& l) { l.Send("x\x04", 20); }, eot, 0x04, 20},
        {"silence: EOT", [](ScriptedLine&) {}, eot, 0, 20},
    };
    for (const Row& r : rows) {
        ScriptedLine line;
        r.host_side(line);
        const auto start = line.now();
        EXPECT_EQ(r.wait(line), r.got) << r.name;
        EXPECT_EQ(line.now() - start, r.seconds) << r.name;
    }
}

TEST(DepositWaits, ACarrierLossEndsEveryWaitAtOnce) {
    const std::function<bool(ScriptedLine&)> waits[] = {
        [](ScriptedLine& l) { return WaitEnq(l) != 0; },
        [](ScriptedLine& l) { return WaitAck(l) != 0; },
        [](ScriptedLine& l) { return WaitStx(l); },
        [](ScriptedLine& l) { return WaitEot(l); },
    };
    for (const auto& wait : waits) {
        ScriptedLine line;
        // The bytes queued behind the drop would satisfy every wait, so false at 3 s shows that
        // the loss itself ended it, well before the 10 or 20 s limit.
        line.DropCarrier(3).Send("\x05\x06\x02\x04");
        const auto start = line.now();
        EXPECT_FALSE(wait(line));
        EXPECT_EQ(line.now() - start, 3);
    }
}

TEST(DepositWaits, WaitEotTracesWhetherTheHostSaidGoodbye) {
    testing::DepositTraceCapture trace;
    ScriptedLine line;
    line.Send("\x04");
    EXPECT_TRUE(WaitEot(line));
    // The first call used up the only EOT, so this one runs out on a silent line.
    EXPECT_FALSE(WaitEot(line));
    const std::vector<std::string> expected = {"EOT Received", "Error or timeout Waiting for EOT"};
    EXPECT_EQ(trace.Messages(), expected);
}

}  // namespace
}  // namespace pos::batch
