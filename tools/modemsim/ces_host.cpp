/*
 * Runs the host's side of a call as a state machine that the caller drives with the time and the
 * received bytes. connected() sets when the greeting is due, tick() does whatever depends on time
 * (greeting, keep-alives, answer), and input() reacts to the terminal. A complete request leads to
 * an ACK and a wait; the answer then goes out and stays repeatable until the terminal acknowledges
 * it. connected() has to come first: without it the greeting time is 0 and the first tick would
 * greet at once.
 */
#include "tools/modemsim/ces_host.h"

#include <cstdio>
#include <ctime>

#include "platform/clock.h"

namespace pos::modemsim {

using namespace ctl;

// Like the makers below, it starts from a default scenario and changes only what it is about, so
// the rest of the call runs normally.
HostScenario HostScenario::approve(const std::string& approval) {
    HostScenario s;
    s.approval = approval;
    return s;
}

// A text that is not empty takes the place of "AP" and the approval in field A.
HostScenario HostScenario::decline(const std::string& text) {
    HostScenario s;
    s.decline_text = text;
    return s;
}

HostScenario HostScenario::nak(int times) {
    HostScenario s;
    s.naks = times;
    return s;
}

// The count holds for one transaction: with 1, the first answer carries a wrong check byte and the
// repeat after the terminal's NAK a right one.
HostScenario HostScenario::bad_lrc(int times) {
    HostScenario s;
    s.bad_lrcs = times;
    return s;
}

HostScenario HostScenario::keep_alive(int every_ms, int for_ms) {
    HostScenario s;
    s.keepalive_every_ms = every_ms;
    s.keepalive_for_ms = for_ms;
    return s;
}

HostScenario HostScenario::no_enq() {
    HostScenario s;
    s.send_enq = false;
    return s;
}

HostScenario HostScenario::no_answer() {
    HostScenario s;
    s.answer = false;
    return s;
}

HostScenario HostScenario::eot_instead_of_enq() {
    HostScenario s;
    s.eot_for_enq = true;
    return s;
}

HostScenario HostScenario::carrier_drop(CarrierDrop where) {
    HostScenario s;
    s.drop = where;
    return s;
}

HostScenario HostScenario::slow(int answer_delay_ms) {
    HostScenario s;
    s.answer_delay_ms = answer_delay_ms;
    return s;
}

HostScenario HostScenario::closes_after_answer() {
    HostScenario s;
    s.close_after_answer = true;
    return s;
}

// Takes precedence over the approval, the decline text and the date; STX, ETX and the check byte
// are still added.
HostScenario HostScenario::raw(const std::string& text) {
    HostScenario s;
    s.raw_answer = text;
    return s;
}

void CesHost::connected(std::int64_t now_ms) {
    state_ = State::kGreeting;
    enq_at_ = now_ms + s_.enq_delay_ms;
    fresh_counters();
}

// Called for a new call and again before each further ENQ, so every transaction meets the
// scenario's full number of faults.
void CesHost::fresh_counters() {
    naks_left_ = s_.naks;
    bad_lrcs_left_ = s_.bad_lrcs;
}

void CesHost::tick(std::int64_t now_ms) {
    if (state_ == State::kGreeting && now_ms >= enq_at_) {
        // Tested before send_enq, so the EOT goes out even if the scenario also withholds the ENQ.
        if (s_.eot_for_enq) {
            send(std::string(1, kEot));
            state_ = State::kClosed;
        } else if (!s_.send_enq) {
            state_ = State::kSilent;
        } else {
            send(std::string(1, kEnq));
            state_ = State::kAwaitRequest;
            if (s_.drop == CarrierDrop::kAfterEnq) drop_ = true;
        }
    }
    if (state_ != State::kPreparing) return;
    // Comes before the answer, so a keep-alive due on the same tick cannot follow it.
    if (const std::string k = keepalives_.due(now_ms); !k.empty()) send(k);
    if (now_ms >= keepalives_.answer_at()) {
        send_answer();
        state_ = State::kAwaitAnswerAck;
    }
}

void CesHost::input(std::string_view bytes, std::int64_t now_ms) {
    record_.received.append(bytes);
    for (char c : bytes) {
        // Tested for each byte, since an earlier byte of the same batch may have ended the call.
        // The record above still holds them all.
        if (state_ == State::kClosed || drop_) return;
        // Inside a frame a byte of the same value, such as the check byte, belongs to the frame
        // and must not end the call.
        if (c == kEot && frame_.idle()) {
            // The terminal closes the call (its answer to a final ENQ, or giving up).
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
                    answer_acknowledged();
                else if (c == kNak)
                    send_answer();  // the check byte was refused: the answer again
                break;
            default:
                break;  // nothing is expected from the terminal now
        }
    }
}

void CesHost::request_complete(std::int64_t now_ms) {
    const std::string frame = frame_.take();
    switch (take_request(frame)) {
        case RequestTurn::kGoOn:
            break;
        case RequestTurn::kClosed:
            state_ = State::kClosed;
            return;
        // The state stays kAwaitRequest, so the terminal can send its request again.
        default:
            return;
    }
    // Character 0 is the STX, so the header is characters 1 and 2.
    header_ = frame.substr(1, 2);
    multi_ = header_ == "T.";
    send(std::string(1, kAck));
    if (s_.drop == CarrierDrop::kAfterAck) {
        drop_ = true;
        return;
    }
    if (!s_.answer) {
        state_ = State::kSilent;
        return;
    }
    state_ = State::kPreparing;
    keepalives_.start(s_, now_ms);
}

// Built anew for each sending. An empty answer_date means today's local date: tm_mon counts from
// 0, so 7 March gives "0307".
std::string CesHost::answer_text() const {
    if (!s_.raw_answer.empty()) return kStx + s_.raw_answer + kEtx;
    std::string date = s_.answer_date;
    if (date.empty()) {
        const std::tm t = platform::local_now();
        char mmdd[24];
        std::snprintf(mmdd, sizeof mmdd, "%02d%02d", t.tm_mon + 1, t.tm_mday);
        date = mmdd;
    }
    const std::string field_a = s_.decline_text.empty() ? "AP" + s_.approval : s_.decline_text;
    return std::string(1, kStx) + header_ + kFs + field_a + kFs + date + kEtx;
}

void CesHost::send_answer() {
    std::string frame = answer_text();
    std::uint8_t lrc = frame_lrc(frame);
    if (bad_lrcs_left_ > 0) {
        --bad_lrcs_left_;
        // Flipping one bit makes the check byte differ from the right one whatever its value.
        lrc ^= 0x01;
    }
    // Added after the check byte is worked out, which therefore does not cover itself.
    frame.push_back(static_cast<char>(lrc));
    send(frame);
}

void CesHost::answer_acknowledged() {
    ++record_.answers_acknowledged;
    // A "T." call goes on with a new ENQ unless the scenario closes it; any other call ends with
    // EOT.
    if (multi_ && !s_.close_after_answer) {
        fresh_counters();
        send(std::string(1, kEnq));
        state_ = State::kAwaitRequest;
        return;
    }
    send(std::string(1, kEot));
    state_ = State::kClosed;
}

}  // namespace pos::modemsim
