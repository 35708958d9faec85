/*
 * Plays the host's side of one call as a state machine driven by two entry points: the clock moves
 * it through the greeting and the wait before the answer, and received bytes move it through the
 * request and the answer's ACK or NAK. Both act on the same state, so a byte that does not fit the
 * current state is recorded but gets no reply. The scenario's faults are applied at the step where
 * each belongs.
 */
#include "tools/modemsim/visanet_host.h"

#include "platform/clock.h"
#include "tools/modemsim/host_answers.h"

namespace pos::modemsim {

using namespace ctl;

void VisaNetHost::connected(std::int64_t now_ms) {
    state_ = State::kGreeting;
    enq_at_ = now_ms + s_.enq_delay_ms;
    naks_left_ = s_.naks;
    bad_lrcs_left_ = s_.bad_lrcs;
}

void VisaNetHost::tick(std::int64_t now_ms) {
    if (state_ == State::kGreeting && now_ms >= enq_at_) {
        if (s_.eot_for_enq) {
            send(kEot);
            state_ = State::kClosed;
        } else if (!s_.send_enq) {
            state_ = State::kSilent;
        } else {
            send(kEnq);
            state_ = State::kAwaitRequest;
            if (s_.drop == CarrierDrop::kAfterEnq) drop_ = true;
        }
    }
    if (state_ != State::kPreparing) return;
    if (const std::string k = keepalives_.due(now_ms); !k.empty()) send(k);
    // A keep-alive due on this same tick has already gone out, so it precedes the answer. The text
    // is built once and kept, so a resend after NAK repeats the same date and time.
    if (now_ms >= keepalives_.answer_at()) {
        answer_ = s_.raw_answer.empty() ? visanet_answer(request_, s_, platform::local_now()) : s_.raw_answer;
        send_answer();
        state_ = State::kAwaitAnswerAck;
    }
}

void VisaNetHost::input(std::string_view bytes, std::int64_t now_ms) {
    record_.received.append(bytes);
    for (char c : bytes) {
        if (state_ == State::kClosed || drop_) return;
        // Checked ahead of the state, so the terminal can end the call even while the host is
        // silent or preparing.
        if (call_ended_by(c, !frame_.idle())) {
            state_ = State::kClosed;
            return;
        }
        switch (state_) {
            case State::kAwaitRequest:
                if (frame_.feed(c)) request_complete(now_ms);
                break;
            case State::kAwaitAnswerAck:
                if (c == kAck)
                    answer_acknowledged();
                else if (c == kNak)
                    send_answer();
                break;
            default:
                break;  // nothing is expected from the terminal now
        }
    }
}

void VisaNetHost::request_complete(std::int64_t now_ms) {
    const std::string frame = frame_.take();
    switch (take_request(frame)) {
        case RequestTurn::kGoOn:
            break;
        case RequestTurn::kClosed:
            state_ = State::kClosed;
            return;
        // The state stays at awaiting the request, so the terminal's next frame is read as a new
        // try.
        default:
            return;
    }
    send(kAck);
    if (s_.drop == CarrierDrop::kAfterAck) {
        drop_ = true;
        return;
    }
    // Unanswered, the terminal sends the request again after its wait; each one is kept.
    if (!s_.answer) return;
    request_ = frame_text(frame);
    keep_line_ = keeps_line(HostKind::kVisaNet, request_);
    state_ = State::kPreparing;
    keepalives_.start(s_, now_ms);
}

// With one bad check byte asked for, the first send is spoiled and the resend after NAK is good.
void VisaNetHost::send_answer() {
    const bool spoil = bad_lrcs_left_ > 0;
    if (spoil) --bad_lrcs_left_;
    send(framed(answer_, spoil));
}

void VisaNetHost::answer_acknowledged() {
    ++record_.answers_acknowledged;
    if (s_.silent_after_ack) {
        state_ = State::kSilent;
    } else if (keep_line_) {
        // The fault counts start afresh, so the next request on this call meets the same faults.
        naks_left_ = s_.naks;
        bad_lrcs_left_ = s_.bad_lrcs;
        send(kEnq);
        state_ = State::kAwaitRequest;
    } else {
        send(kEot);
        state_ = State::kClosed;
    }
}

}  // namespace pos::modemsim
