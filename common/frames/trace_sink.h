// Where the terminal server's classes send their trace lines. The program's sink writes the
// TKV_TS.Log line (test mode only); tests record them. Callers ask tracing() first so that a
// frame is never formatted for a log that is off.
#pragma once

#include <string_view>

namespace pos::frames {

class TraceSink {
  public:
    virtual ~TraceSink() = default;
    virtual bool tracing() const = 0;
    // One trace line; card numbers are already masked by the caller.
    virtual void trace(std::string_view line) = 0;
};

}  // namespace pos::frames
