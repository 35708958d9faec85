// The program's window side until the windows, dialogs, devices and file operations are built:
// every service is "not available". It answers as a missing service answers (nothing done, 0;
// a print that fails; a progress display that cannot be cancelled; a reconnect question that
// counts as Retry) and writes one trace line naming the request, never its buffer.
#pragma once

#include <cstdint>

#include "terminal/shell/services/window_side_funnel.h"
#include "common/frames/trace_sink.h"

namespace pos::shell {

// The request the window side is serving, for the trace lines of the services it reaches.
class ServiceContext {
  public:
    void enter_request(std::uint64_t seq, RequestCode code) {
        seq_ = seq;
        code_ = code;
    }
    void leave_request() {
        code_ = 0;
        seq_ = 0;
    }
    std::uint64_t seq() const { return seq_; }
    RequestCode code() const { return code_; }

  private:
    std::uint64_t seq_ = 0;
    RequestCode code_ = 0;
};

class UnavailableWindowSide : public WindowSideFunnel {
  public:
    UnavailableWindowSide(const ServiceContext& context, frames::TraceSink& trace) : context_(context), trace_(trace) {}

    SeamReply seam(const SeamCall& call) override;

  private:
    const ServiceContext& context_;
    frames::TraceSink& trace_;
    std::uint64_t traced_seq_ = 0;
};

}  // namespace pos::shell
