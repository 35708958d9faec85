#include "creditauth/processors/visanet_enq_wait.h"

#include "common/hostline/lrc.h"

namespace pos::cr::visanet {

bool WaitEnq(LinkLine& line, std::uint8_t& last) {
    last = 0;
    const std::int64_t start = line.NowSeconds();
    // The host's time-outs count whole seconds and end only once exceeded.
    while (line.NowSeconds() - start <= kEnqNoiseSeconds) {
        std::uint8_t b = 0;
        if (!line.ReceiveChar(b, kEnqReadSeconds, true)) return false;
        last = b;
        if (b == kEnq || b == kNak) return true;
        if (b == kEot) return false;
    }
    return false;
}

}  // namespace pos::cr::visanet
