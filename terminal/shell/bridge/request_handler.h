// What carries out the engine's requests on the window side: the request dispatcher in the
// program, a scripted handler in the bridge's own tests.
#pragma once

#include <optional>

#include "terminal/shell/bridge/posted_request.h"

namespace pos::shell {

struct DispatchOutcome {
    // The request completes this many milliseconds later instead of at once (the pauses that
    // the engine asks for, which the window thread does not sleep through).
    std::optional<int> complete_after_ms;
};

class RequestHandler {
  public:
    virtual ~RequestHandler() = default;
    // Window thread. Carries the request out: its result and buffer copy are the answer.
    virtual DispatchOutcome dispatch(PostedRequest& request) = 0;
};

}  // namespace pos::shell
