#include "creditauth/exchange/line_waits.h"

#include "common/hostline/lrc.h"

namespace pos::cr {

namespace {

// Whole seconds past `since` beyond `limit`: the hosts' time-outs are counted in whole seconds
// and end only once exceeded.
bool Exceeded(LinkLine& line, std::int64_t since, int limit) {
    return line.NowSeconds() - since > limit;
}

bool IsResponseByte(std::uint8_t b, bool accept_rs) {
    return (b >= 0x20 && b <= 0x7E) || b == kEtx || b == kFs || (accept_rs && b == kRs);
}

// Reads until a byte that `ends` the wait, `seconds` per byte and in all; DC2 and SYN (the host
// is still at work on the answer) restart the clock, other bytes are skipped. `last` is the last
// byte read (0 when none came); false when the wait ran out.
template <typename Ends>
bool ReadPastKeepAlives(LinkLine& line, int seconds, std::uint8_t& last, Ends ends) {
    last = 0;
    std::int64_t start = line.NowSeconds();
    while (!Exceeded(line, start, seconds)) {
        std::uint8_t b = 0;
        if (!line.ReceiveChar(b, seconds, true)) return false;
        last = b;
        if (ends(b)) return true;
        if (b == kDc2 || b == kSyn) start = line.NowSeconds();
    }
    return false;
}

}  // namespace

bool WaitEnq(LinkLine& line, std::uint8_t& last, EnqWait kind) {
    last = 0;
    const std::int64_t start = line.NowSeconds();
    while (!Exceeded(line, start, kEnqWaitSeconds)) {
        std::uint8_t b = 0;
        if (!line.ReceiveChar(b, kEnqWaitSeconds, true)) return false;
        last = b;
        if (b == kEnq || (kind == EnqWait::kEnqOrNak && b == kNak)) return true;
        if (b == kEot) return false;
    }
    return false;
}

bool WaitStx(LinkLine& line, std::uint8_t& last, int seconds) {
    return ReadPastKeepAlives(line, seconds, last,
                              [](std::uint8_t b) { return b == kStx || b == kEot || b == kNak; }) &&
           last == kStx;
}

bool WaitAuthRspMsg(LinkLine& line, std::string& response, std::uint8_t& last, bool accept_rs) {
    last = 0;
    const std::int64_t start = line.NowSeconds();
    std::size_t appended = 0;
    while (!Exceeded(line, start, kResponseWaitSeconds)) {
        std::uint8_t b = 0;
        if (!line.ReceiveChar(b, kResponseWaitSeconds, true)) return false;
        last = b;
        if (!IsResponseByte(b, accept_rs)) return false;
        response.push_back(static_cast<char>(b));
        if (++appended > kMaxResponseBytes) return false;
        if (b == kEtx) return true;
    }
    return false;
}

bool ReadCheckByte(LinkLine& line, std::uint8_t& byte) {
    byte = 0;
    return line.ReceiveChar(byte, kCheckByteSeconds, true);
}

bool WaitEot(LinkLine& line) {
    const std::int64_t start = line.NowSeconds();
    while (!Exceeded(line, start, kEotWaitSeconds)) {
        std::uint8_t b = 0;
        if (!line.ReceiveChar(b, kEotWaitSeconds, true)) return false;
        if (b == kEot) return true;
    }
    return false;
}

bool WaitReqAcknowledgement(LinkLine& line, std::uint8_t& byte) {
    return ReadPastKeepAlives(line, kAcknowledgementSeconds, byte, [](std::uint8_t b) {
        return b == kEnq || b == kAck || b == kStx || b == kNak || b == kEot;
    });
}

}  // namespace pos::cr
