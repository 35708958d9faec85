// The hosts of the plain exchange: American Express, NDC, NOVA and Paymentech. The host greets the call with
// ENQ and takes the request (a wrong check byte is NAKed) without acknowledging it: it sends
// keep-alives (DC2, or SYN) while it prepares the answer, then the answer framed STX, text, ETX and
// check byte. A NAK from the terminal brings the answer again. After the terminal's ACK it sends
// the next ENQ when the request asked to keep the line (NDC: the more-requests indicator "1";
// NOVA: a first character "#"; Paymentech: "2" right after the head; American Express never),
// else EOT. NOVA may instead send a second message after the ACK, and ends with EOT once that one
// is acknowledged.
//
// A request the host does not answer (no answer, NAKed) leaves it waiting for the request again,
// so that every resend is kept. A carrier drop "after the ACK" comes once the terminal has
// acknowledged the answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/modemsim/paymentech_answer.h"
#include "tools/modemsim/sim_host.h"

namespace pos::modemsim {

class CommonHost : public SimHost {
  public:
    CommonHost(HostKind kind, const HostScenario& scenario, CallRecord& record, AnswerReferences& references)
        : SimHost(scenario, record), kind_(kind), references_(references) {}

    void connected(std::int64_t now_ms) override;
    void input(std::string_view bytes, std::int64_t now_ms) override;
    void tick(std::int64_t now_ms) override;

  private:
    enum class State {
        kGreeting,
        kAwaitRequest,
        kPreparing,
        kAwaitAnswerAck,
        kSecondPending,
        kAwaitSecondAck,
        kSilent,
        kClosed
    };

    void request_complete(std::int64_t now_ms);
    void send_answer();
    void answer_acknowledged(std::int64_t now_ms);
    std::string own_answer();
    std::string second_text() const;

    HostKind kind_;
    AnswerReferences& references_;
    State state_ = State::kGreeting;
    FrameReader frame_;
    std::string request_;  // the text of the request being answered
    std::string answer_;   // the answer's text, kept for a resend
    bool keep_line_ = false;
    int bad_lrcs_left_ = 0;
    std::int64_t enq_at_ = 0;
    std::int64_t second_at_ = 0;
    KeepAlives keepalives_;
};

}  // namespace pos::modemsim
