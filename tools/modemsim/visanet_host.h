// The VisaNet host. It greets the call with ENQ, acknowledges the request with ACK (a wrong check
// byte, or a scenario's NAKs, get NAK), sends keep-alives while it prepares the answer, then the
// answer framed STX, text, ETX and check byte; a NAK from the terminal brings it again. After the
// terminal's ACK it sends the next ENQ when the request began "K2." (more requests on this call),
// else EOT. A terminal that gives up closes the call with DLE EOT.
//
// An unanswered request leaves the host waiting for it again: the terminal's resends are each
// acknowledged and kept. A carrier drop "after the ACK" comes right after the host acknowledged
// the request, as with CES.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/modemsim/sim_host.h"

namespace pos::modemsim {

class VisaNetHost : public SimHost {
  public:
    VisaNetHost(const HostScenario& scenario, CallRecord& record) : SimHost(scenario, record) {}

    void connected(std::int64_t now_ms) override;
    void input(std::string_view bytes, std::int64_t now_ms) override;
    void tick(std::int64_t now_ms) override;

  private:
    enum class State { kGreeting, kAwaitRequest, kPreparing, kAwaitAnswerAck, kSilent, kClosed };

    void request_complete(std::int64_t now_ms);
    void send_answer();
    void answer_acknowledged();

    State state_ = State::kGreeting;
    FrameReader frame_;
    std::string request_;
    std::string answer_;
    bool keep_line_ = false;
    int bad_lrcs_left_ = 0;
    std::int64_t enq_at_ = 0;
    KeepAlives keepalives_;
};

}  // namespace pos::modemsim
