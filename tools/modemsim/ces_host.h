// The CES host on the far side of one call. It greets the call with ENQ, takes a request framed
// STX, text, ETX and check byte, acknowledges it, answers STX, the request's two characters, FS,
// field A, FS, field B "MMDD", ETX and check byte (the FS-separated pieces that the deposit file
// reads back from the journal), and after the terminal's ACK either ends the call with EOT
// ("E." requests) or sends the next ENQ and waits for the next request or the terminal's EOT
// ("T." requests, several transactions a call). The scenario bends each step (see HostScenario).
//
// A raw answer replaces the text between STX and ETX; SYN may stand for DC2; EOT may take the
// place of the ACK once the request has come.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/modemsim/sim_host.h"

namespace pos::modemsim {

class CesHost : public SimHost {
  public:
    CesHost(const HostScenario& scenario, CallRecord& record) : SimHost(scenario, record) {}

    void connected(std::int64_t now_ms) override;
    void input(std::string_view bytes, std::int64_t now_ms) override;
    void tick(std::int64_t now_ms) override;

  private:
    enum class State { kGreeting, kAwaitRequest, kPreparing, kAwaitAnswerAck, kSilent, kClosed };

    void request_complete(std::int64_t now_ms);
    void send_answer();
    void answer_acknowledged();
    void fresh_counters();
    std::string answer_text() const;

    State state_ = State::kGreeting;
    FrameReader frame_;
    bool multi_ = false;  // the request asked for more transactions on this call ("T.")
    std::string header_;  // the request's first two characters, echoed in the answer
    int bad_lrcs_left_ = 0;
    std::int64_t enq_at_ = 0;
    KeepAlives keepalives_;
};

}  // namespace pos::modemsim
