/*
 * Plays the host's side of one plain exchange as a state machine. connected() sets when the
 * greeting is due, input() takes the terminal's bytes one at a time, and tick() does whatever
 * waits for a time. A complete request passes from input() through request_complete() to the
 * preparing state, where tick() sends the keep-alives and then the answer. The terminal's ACK
 * reaches answer_acknowledged(), which chooses between another request, a second message and the
 * end of the call. The answer's text stays in answer_ between these steps, so that a NAK can bring
 * it again unchanged.
 */
#include "tools/modemsim/common_host.h"

#include "platform/clock.h"
#include "tools/modemsim/host_answers.h"

namespace pos::modemsim {

using namespace ctl;

namespace {
// NOVA's second message, when the scenario gives none of its own, carries this approval so that
// a test tells it from the first.
constexpr char kSecondApproval[] = "654321";
}  // namespace

void CommonHost::connected(std::int64_t now_ms) {
    state_ = State::kGreeting;
    enq_at_ = now_ms + s_.enq_delay_ms;
    naks_left_ = s_.naks;
    bad_lrcs_left_ = s_.bad_lrcs;
}

void CommonHost::tick(std::int64_t now_ms) {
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
    if (state_ == State::kPreparing) {
        // A keep-alive due in the same tick as the answer goes out ahead of it.
        if (const std::string k = keepalives_.due(now_ms); !k.empty()) send(k);
        if (now_ms >= keepalives_.answer_at()) {
            // Built once per request: a NAK resends answer_ through send_answer(), so it does not
            // draw another Paymentech reference number.
            answer_ = s_.raw_answer.empty() ? own_answer() : s_.raw_answer;
            send_answer();
            state_ = State::kAwaitAnswerAck;
        }
    }
    if (state_ == State::kSecondPending && now_ms >= second_at_) {
        send(framed(second_text()));
        state_ = State::kAwaitSecondAck;
    }
}

void CommonHost::input(std::string_view bytes, std::int64_t now_ms) {
    record_.received.append(bytes);
    for (char c : bytes) {
        // Tested for each byte, because an earlier byte of the same chunk may have ended the call.
        // The rest of the chunk is then in the record but has no effect.
        if (state_ == State::kClosed || drop_) return;
        // Within a frame the byte is left to the reader, since a check byte can have the same
        // value as EOT.
        if (c == kEot && frame_.idle()) {
            record_.terminal_sent_eot = true;
            state_ = State::kClosed;
            return;
        }
        switch (state_) {
            case State::kAwaitRequest:
                if (frame_.feed(c)) request_complete(now_ms);
                break;
            case State::kAwaitAnswerAck:
                if (c == kAck)
                    answer_acknowledged(now_ms);
                else if (c == kNak)
                    send_answer();
                break;
            case State::kAwaitSecondAck:
                if (c == kAck) {
                    ++record_.answers_acknowledged;
                    send(kEot);
                    state_ = State::kClosed;
                } else if (c == kNak) {
                    send(framed(second_text()));
                }
                break;
            default:
                break;  // nothing is expected from the terminal now
        }
    }
}

void CommonHost::request_complete(std::int64_t now_ms) {
    const std::string frame = frame_.take();
    switch (take_request(frame)) {
        case RequestTurn::kGoOn:
            break;
        case RequestTurn::kClosed:
            state_ = State::kClosed;
            return;
        // The state is still kAwaitRequest here, so the terminal can send its request again.
        default:
            return;
    }
    // Unanswered, the terminal sends the request again after its wait; each one is kept.
    if (!s_.answer) return;
    request_ = frame_text(frame);
    keep_line_ = keeps_line(kind_, request_);
    state_ = State::kPreparing;
    keepalives_.start(s_, now_ms);
}

std::string CommonHost::own_answer() {
    const std::tm now = platform::local_now();
    switch (kind_) {
        case HostKind::kNdc:
            return ndc_answer(request_, s_, now);
        case HostKind::kNova:
            return nova_answer(s_, s_.approval, now);
        case HostKind::kPaymentech:
            return paymentech_answer(request_, s_, now, references_.next());
        default:
            return amx_answer(s_);
    }
}

std::string CommonHost::second_text() const {
    if (!s_.second_answer.empty()) return s_.second_answer;
    // The decline is cleared in a copy: the second message approves even when the first one
    // declined, and the scenario stays as it was.
    HostScenario approving = s_;
    approving.decline_text.clear();
    return nova_answer(approving, kSecondApproval, platform::local_now());
}

void CommonHost::send_answer() {
    // Counts sends, not requests: with bad_lrcs at 2, the first sending and the first resend are
    // spoiled and the second resend is good.
    const bool spoil = bad_lrcs_left_ > 0;
    if (spoil) --bad_lrcs_left_;
    send(framed(answer_, spoil));
}

void CommonHost::answer_acknowledged(std::int64_t now_ms) {
    ++record_.answers_acknowledged;
    // The order sets the precedence: a drop comes before silence, silence before a kept line, and
    // a NOVA second message is due only when the line is not kept.
    if (s_.drop == CarrierDrop::kAfterAck) {
        drop_ = true;
    } else if (s_.silent_after_ack) {
        state_ = State::kSilent;
    } else if (keep_line_) {
        // Refilled so that the next request on this line meets the same NAKs and spoiled check
        // bytes as the first.
        naks_left_ = s_.naks;
        bad_lrcs_left_ = s_.bad_lrcs;
        send(kEnq);
        state_ = State::kAwaitRequest;
    } else if (kind_ == HostKind::kNova && s_.second_message) {
        second_at_ = now_ms + s_.answer_delay_ms;
        state_ = State::kSecondPending;
    } else {
        send(kEot);
        state_ = State::kClosed;
    }
}

}  // namespace pos::modemsim
