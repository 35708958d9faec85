/*
 * Answers each service call with an empty reply and, while tracing is on, writes a line: one for
 * consecutive calls under the same request number, or one per call when the context's number is 0.
 */
#include "terminal/shell/services/unavailable_window_side.h"

#include <cstdio>

namespace pos::shell {

SeamReply UnavailableWindowSide::seam(const SeamCall& call) {
    if (!trace_.tracing()) return {};
    char line[160];
    if (context_.seq() != 0) {
        // One line per request, however many services it reaches.
        if (traced_seq_ == context_.seq()) return {};
        traced_seq_ = context_.seq();
        std::snprintf(line, sizeof line, "[PmBios::DispatchRequest] request %u not available (%s)", context_.code(),
                      call.name.c_str());
    } else {
        std::snprintf(line, sizeof line, "[CPelmoraDoc] %s not available", call.name.c_str());
    }
    trace_.trace(line);
    return {};
}

}  // namespace pos::shell
