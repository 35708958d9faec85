/*
 * Runs the host's side of a batch deposit, one message at a time. ask_for_next() counts the
 * message and sends ENQ, input() gathers the frame, and message_complete() checks it and chooses
 * an acknowledgement or an answer, which reply() carries out at once or from tick() after a wait.
 * acknowledge() and answer_acknowledged() then ask for the next message or bring the batch to its
 * end. They rely on final_ and refused_, set for the message in hand, while message_ tells
 * at_fault() whether the scenario's trouble falls on it.
 */
#include "tools/modemsim/deposit_host.h"

#include "platform/clock.h"
#include "tools/modemsim/ces_ndc_nova_deposit_answers.h"
#include "tools/modemsim/deposit_answers.h"

namespace pos::modemsim {

using namespace ctl;

namespace {
constexpr char kBel = 0x07;
constexpr char kEtb = 0x17;
// The Paymentech trailer record: 17 characters, type "55" at its positions 16-17 (STX at 0).
constexpr std::size_t kPmtTrailerLength = 17;
constexpr std::size_t kPmtTrailerTypeAt = 15;  // in the text
constexpr char kPmtTrailerType[] = "55";
constexpr char kPmtHeaderAccepted[] = "A901";
constexpr char kVsnAccepted[] = "GB";
}  // namespace

std::uint8_t deposit_frame_lrc(std::string_view frame) {
    const std::size_t stx = frame.find(kStx);
    if (stx == std::string_view::npos) return 0;
    std::uint8_t lrc = 0;
    for (std::size_t i = stx + 1; i < frame.size(); ++i) {
        // For STX, "AD", ETX the sum is 0x41 ^ 0x44 ^ 0x03 = 0x06: the STX is left out and the ETX
        // counted in.
        lrc ^= static_cast<std::uint8_t>(frame[i]) & 0x7F;
        if (frame[i] == kEtx || frame[i] == kEtb) break;
    }
    return lrc;
}

void DepositHost::connected(std::int64_t now_ms) {
    state_ = State::kGreeting;
    enq_at_ = now_ms + s_.enq_delay_ms;
}

void DepositHost::tick(std::int64_t now_ms) {
    if (state_ == State::kGreeting && now_ms >= enq_at_) {
        if (s_.eot_for_enq) {
            send(kEot);
            state_ = State::kClosed;
        } else if (!s_.send_enq) {
            state_ = State::kSilent;
        } else {
            ask_for_next();
        }
    }
    // A greeting handled above leaves another state than kPreparing, so this tick ends here for
    // it.
    if (state_ != State::kPreparing) return;
    if (const std::string k = keepalives_.due(now_ms); !k.empty()) send(k);
    if (now_ms >= keepalives_.answer_at()) reply(pending_);
}

void DepositHost::input(std::string_view bytes, std::int64_t now_ms) {
    record_.received.append(bytes);
    for (char c : bytes) {
        if (state_ == State::kClosed || drop_) return;
        // Looked for ahead of the state switch, so the terminal can also end the call while the
        // host is silent.
        if (call_ended_by(c, !frame_.empty())) {
            state_ = State::kClosed;
            return;
        }
        switch (state_) {
            case State::kAwaitMessage:
                // The byte after ETB or ETX is the check byte whatever its value, so it is taken
                // before the other tests. One that equals ETX would otherwise pass for another end
                // of text.
                if (awaiting_lrc_) {
                    frame_.push_back(c);
                    awaiting_lrc_ = false;
                    message_complete(now_ms);
                } else if (!frame_.empty() || c == kStx) {
                    frame_.push_back(c);
                    awaiting_lrc_ = c == kEtx || c == kEtb;
                }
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

void DepositHost::message_complete(std::int64_t now_ms) {
    std::string frame;
    // Empties frame_ before any early return, so that a message sent again starts from its own
    // STX.
    frame.swap(frame_);
    // prepared_answer() reads the message back from the end of this list, so the frame has to be
    // stored before a reply is made.
    record_.requests.push_back(frame);
    const std::uint8_t lrc = static_cast<std::uint8_t>(frame.back());
    if (lrc != deposit_frame_lrc(std::string_view(frame.data(), frame.size() - 1))) {
        // The state and message_ stay as they are, so the resend counts as the same message.
        send(kNak);  // asked for again, as any host does
        return;
    }
    // The NAKs are used up before the other faults are tried: with naks at 2, the third good
    // sending gets past this point.
    if (at_fault() && naks_left_ > 0) {
        --naks_left_;
        send(kNak);
        return;
    }
    if (at_fault() && s_.eot_for_request) {
        send(kEot);
        state_ = State::kClosed;
        return;
    }
    if (at_fault() && s_.drop == CarrierDrop::kAfterRequest) {
        drop_ = true;
        return;
    }
    // Drops STX, the ETB or ETX, and the check byte. input() completes a frame only with these
    // three present, so the length cannot fall below zero.
    const std::string text = frame.substr(1, frame.size() - 3);
    // Kept for the whole batch, because the answer to Paymentech's trailer also echoes the batch
    // number from the header.
    if (message_ == 1) header_ = text;
    Reply r = Reply::kAcknowledge;
    switch (kind_) {
        case HostKind::kCesDeposit:
            final_ = ces_is_trailer(text);
            break;  // acknowledged, the answer after that
        case HostKind::kNdcDeposit:
            final_ = ndc_is_final_block(text);
            r = Reply::kAnswer;
            break;
        case HostKind::kPaymentechDeposit:
            final_ =
                text.size() == kPmtTrailerLength && text.compare(kPmtTrailerTypeAt, 2, kPmtTrailerType) == 0;
            if (final_ || (message_ == 1 && !s_.header_answer.empty())) r = Reply::kAnswer;
            break;
        default:  // VisaNet, NOVA
            final_ = frame[frame.size() - 2] == kEtx;
            // A VisaNet trailer to be acknowledged first stays with kAcknowledge; acknowledge()
            // sees final_ and schedules the answer.
            if (final_ && !(kind_ == HostKind::kVisaNetDeposit && s_.ack_trailer_first)) r = Reply::kAnswer;
            break;
    }
    if (final_ && !s_.answer) {
        state_ = State::kSilent;  // the trailer never answered
        return;
    }
    pending_ = r;
    state_ = State::kPreparing;
    if (at_fault() || r == Reply::kAnswer) {
        // Changed in a copy so that later messages find the scenario intact. Away from the fault
        // message an answer keeps its delay but has no keep-alives; an acknowledgement does not
        // take the answer's delay.
        HostScenario waits = s_;
        if (!at_fault()) waits.keepalive_every_ms = 0;  // an answer's own delay only
        if (r == Reply::kAcknowledge) waits.answer_delay_ms = 0;
        keepalives_.start(waits, now_ms);
    } else {
        reply(r);
    }
}

void DepositHost::reply(Reply r) {
    if (r == Reply::kAnswer) {
        // Set before the answer is built, since prepared_answer() picks the code by it and
        // answer_acknowledged() later ends the batch by it.
        refused_ = refusing();
        answer_ = s_.raw_answer.empty() ? prepared_answer() : s_.raw_answer;
        // Refilled for each new answer. A resend after a NAK goes straight to send_answer() and so
        // uses the count up.
        bad_lrcs_left_ = s_.bad_lrcs;
        send_answer();
        state_ = State::kAwaitAnswerAck;
        return;
    }
    acknowledge();
}

std::string DepositHost::prepared_answer() {
    const std::tm now = platform::local_now();
    const std::string text = record_.requests.empty() ? "" : frame_text(record_.requests.back());
    switch (kind_) {
        case HostKind::kVisaNetDeposit:
            return visanet_deposit_answer(text, s_.deposit_code.empty() ? kVsnAccepted : s_.deposit_code,
                                          s_.short_deposit_answer, now);
        case HostKind::kNovaDeposit:
            return nova_trailer_answer(s_.deposit_code, s_.deposit_batch);
        case HostKind::kCesDeposit:
            return ces_deposit_answer(refused_ ? s_.refuse_code : "", final_, s_.short_trailer_text);
        case HostKind::kNdcDeposit:
            if (ndc_is_header(text))
                return ndc_header_answer(refused_ ? s_.refuse_code : "000", s_.deposit_batch);
            return ndc_line_answer(refused_ ? s_.refuse_code : "000", message_ - 1, final_);
        default: {  // Paymentech
            const bool for_header = !final_;
            const std::string& kind_code = for_header ? s_.header_answer : s_.trailer_answer;
            // Set while the answer is built, and true for a header answered with exactly "A901". A
            // raw answer skips this step, so the batch then ends once the header's answer is
            // acknowledged.
            header_accepted_ = for_header && kind_code == kPmtHeaderAccepted;
            return paymentech_deposit_answer(header_, kind_code, for_header, now);
        }
    }
}

void DepositHost::acknowledge() {
    char ack = kAck;
    if (alternates()) {
        // Sends the previous character again in place of the other one. With the fault on message
        // 3 the blocks get ACK, BEL, BEL, ACK.
        if (at_fault() && s_.repeat_ack)
            ack = last_ack_ ? last_ack_ : kAck;
        else
            ack = last_ack_ == kAck ? kBel : kAck;
        last_ack_ = ack;
    }
    send(ack);
    if (at_fault() && s_.drop == CarrierDrop::kAfterAck) {
        drop_ = true;
        return;
    }
    if (final_ || kind_ == HostKind::kCesDeposit) {
        // CES's messages and VisaNet's trailer (acknowledged first): the answer follows after
        // the answer's delay.
        pending_ = Reply::kAnswer;
        state_ = State::kPreparing;
        HostScenario waits = s_;
        waits.keepalive_every_ms = 0;
        // tick() compares the time set from this clock with its own now_ms, so the caller has to
        // pass times of the same clock.
        keepalives_.start(waits, platform::monotonic_ms());
        return;
    }
    if (kind_ == HostKind::kPaymentechDeposit && message_ == 1 && s_.header_answer.empty()) {
        send(kEot);  // the header went unanswered: the host ends the call
        state_ = State::kClosed;
        return;
    }
    ask_for_next();
}

void DepositHost::ask_for_next() {
    // Has to come first: the at_fault() tests below are about the message now being asked for.
    ++message_;
    naks_left_ = at_fault() ? s_.naks : 0;
    send(kEnq);
    state_ = State::kAwaitMessage;
    if (at_fault() && s_.drop == CarrierDrop::kAfterEnq) drop_ = true;
}

void DepositHost::send_answer() {
    std::string f = kStx + answer_ + kEtx;
    std::uint8_t lrc = deposit_frame_lrc(f);
    if (bad_lrcs_left_ > 0) {
        --bad_lrcs_left_;
        // One flipped bit is enough to make the check byte wrong; answer_ itself is untouched for
        // the resend.
        lrc ^= 0x01;
    }
    f.push_back(static_cast<char>(lrc));
    send(f);
}

void DepositHost::answer_acknowledged() {
    ++record_.answers_acknowledged;
    const bool every_message_answered = kind_ == HostKind::kCesDeposit || kind_ == HostKind::kNdcDeposit;
    // Goes on after an accepted Paymentech header, or after a CES or NDC message that was not
    // refused. VisaNet and NOVA answer just the trailer, so final_ already ends the batch for
    // them.
    if (!final_ && (header_accepted_ || (every_message_answered && !refused_))) {
        ask_for_next();
        return;
    }
    // The trailer's answer (or a refusal) ends the batch: the terminal closes with DLE EOT.
    send(kEot);
    // Not kClosed, so that input() still watches for the terminal's own end of the call.
    state_ = State::kSilent;
}

}  // namespace pos::modemsim
