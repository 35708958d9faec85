/*
 * Reads the line byte by byte until one of the bytes a step of the exchange can act on arrives,
 * and drops the rest. The four public waits differ in their time limit, in the bytes that end them
 * and in what they trace; all of them go through ReadUntil. No state is kept here between calls.
 */
#include "batchtools/posting/deposit_waits.h"

#include <initializer_list>
#include <string>

#include "batchtools/posting/deposit_exchange.h"
#include "common/hostline/link_line.h"
#include "common/hostline/lrc.h"
#include "common/services/trace_log.h"

namespace pos::batch {

namespace {

bool Exceeded(cr::LinkLine& line, std::int64_t since, int limit) {
    return line.NowSeconds() - since > limit;
}

bool OneOf(std::uint8_t b, std::initializer_list<std::uint8_t> set) {
    for (std::uint8_t s : set)
        if (b == s) return true;
    return false;
}

// Reads until a byte of `ends`; `restarts` start the window again. 0 when the window ran out.
std::uint8_t ReadUntil(cr::LinkLine& line, int seconds, std::initializer_list<std::uint8_t> ends,
                       std::initializer_list<std::uint8_t> restarts = {}) {
    std::int64_t start = line.NowSeconds();
    while (!Exceeded(line, start, seconds)) {
        std::uint8_t b = 0;
        if (!line.ReceiveChar(b, seconds, true)) return 0;
        if (OneOf(b, ends)) return b;
        // The window is counted from the last restart byte: in a 20 s wait, one at second 15 moves
        // the end to second 35. Bytes that are merely skipped leave the start alone.
        if (OneOf(b, restarts)) start = line.NowSeconds();
    }
    return 0;
}

const char* AckTrace(std::uint8_t b) {
    switch (b) {
        case cr::kAck:
            return "ACK Received";
        case cr::kStx:
            return "STX Received while waiting ACK";
        case cr::kEot:
            return "EOT Received while waiting ACK";
        case cr::kEnq:
            return "ENQ Received while waiting ACK";
        case kBel:
            return "BEL Received while waiting ACK";
        case cr::kDc2:
            return "DC2 Received while waiting ACK";
        case cr::kNak:
            return "NAK Received while waiting ACK";
        case cr::kSyn:
            return "SYN Received while waiting ACK";
        // WaitAck hands over either a byte of its own list or 0, so this text stands for 0: a
        // failed read is traced as a timeout too.
        default:
            return "Timeout while waiting ACK";
    }
}

}  // namespace

std::uint8_t WaitEnq(cr::LinkLine& line) {
    return ReadUntil(line, kEnqWaitSeconds, {cr::kEnq, cr::kEot, cr::kNak});
}

std::uint8_t WaitAck(cr::LinkLine& line) {
    // DC2 and SYN end this wait, while in WaitStx they extend it: here the caller is told of them
    // and must decide whether to wait again.
    const std::uint8_t b = ReadUntil(
        line, kAckWaitSeconds, {cr::kStx, cr::kEot, cr::kEnq, cr::kAck, kBel, cr::kDc2, cr::kNak, cr::kSyn});
    shared::write_log_line(AckTrace(b));
    return b;
}

bool WaitStx(cr::LinkLine& line) {
    return ReadUntil(line, kStxWaitSeconds, {cr::kStx}, {cr::kDc2, cr::kSyn}) == cr::kStx;
}

bool WaitEot(cr::LinkLine& line) {
    const bool got = ReadUntil(line, kEotWaitSeconds, {cr::kEot}) == cr::kEot;
    shared::write_log_line(got ? "EOT Received" : "Error or timeout Waiting for EOT");
    return got;
}

}  // namespace pos::batch
