#include "tools/modemsim/ces_host.h"

#include <cstdio>
#include <ctime>

#include "platform/clock.h"

namespace pos::modemsim {

using namespace ctl;

std::uint8_t frame_lrc(std::string_view frame) {
    const std::size_t stx = frame.find(kStx);
    if (stx == std::string_view::npos) return 0;
    std::uint8_t lrc = 0;
    for (std::size_t i = stx + 1; i < frame.size(); ++i) {
        lrc ^= static_cast<std::uint8_t>(frame[i]) & 0x7F;
        if (frame[i] == kEtx) break;
    }
    return lrc;
}

HostScenario HostScenario::approve(const std::string& approval) {
    HostScenario s;
    s.approval = approval;
    return s;
}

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

void CesHost::connected(std::int64_t now_ms) {
    state_ = State::kGreeting;
    enq_at_ = now_ms + s_.enq_delay_ms;
    fresh_counters();
}

void CesHost::fresh_counters() {
    naks_left_ = s_.naks;
    bad_lrcs_left_ = s_.bad_lrcs;
}

void CesHost::send(std::string bytes) {
    record_.sent += bytes;
    out_ += bytes;
}

std::string CesHost::take_output() {
    std::string out;
    out.swap(out_);
    return out;
}

void CesHost::tick(std::int64_t now_ms) {
    if (state_ == State::kGreeting && now_ms >= enq_at_) {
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
    // Keep-alives are due at fixed steps from the ACK, however late the tick comes.
    while (next_dc2_ && next_dc2_ <= now_ms && next_dc2_ <= keepalive_until_) {
        send(std::string(1, kDc2));
        next_dc2_ += s_.keepalive_every_ms;
    }
    if (now_ms >= answer_at_) {
        send_answer();
        state_ = State::kAwaitAnswerAck;
    }
}

void CesHost::input(std::string_view bytes, std::int64_t now_ms) {
    record_.received.append(bytes);
    for (char c : bytes) {
        if (state_ == State::kClosed || drop_) return;
        if (c == kEot && frame_.empty() && !awaiting_lrc_) {
            // The terminal closes the call (its answer to a final ENQ, or giving up).
            record_.terminal_sent_eot = true;
            state_ = State::kClosed;
            return;
        }
        switch (state_) {
            case State::kAwaitRequest:
                if (awaiting_lrc_) {
                    frame_.push_back(c);
                    awaiting_lrc_ = false;
                    request_complete(now_ms);
                } else if (!frame_.empty() || c == kStx) {
                    frame_.push_back(c);
                    awaiting_lrc_ = c == kEtx;
                }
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
    std::string frame;
    frame.swap(frame_);
    record_.requests.push_back(frame);
    const std::string_view body(frame.data(), frame.size() - 1);
    if (static_cast<std::uint8_t>(frame.back()) != frame_lrc(body)) {
        send(std::string(1, kNak));  // a garbled request is asked for again, as any host does
        return;
    }
    if (naks_left_ > 0) {
        --naks_left_;
        send(std::string(1, kNak));
        return;
    }
    if (s_.drop == CarrierDrop::kAfterRequest) {
        drop_ = true;
        return;
    }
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
    next_dc2_ = s_.keepalive_every_ms > 0 ? now_ms + s_.keepalive_every_ms : 0;
    keepalive_until_ = now_ms + s_.keepalive_for_ms;
    answer_at_ = now_ms + (s_.keepalive_every_ms > 0 ? s_.keepalive_for_ms : 0) + s_.answer_delay_ms;
}

std::string CesHost::answer_text() const {
    std::string date = s_.answer_date;
    if (date.empty()) {
        const std::tm t = platform::local_now();
        char mmdd[24];
        std::snprintf(mmdd, sizeof mmdd, "%02d%02d", t.tm_mon + 1, t.tm_mday);
        date = mmdd;
    }
    const std::string field_a = s_.decline_text.empty() ? "AP" + s_.approval : s_.decline_text;
    return std::string(1, kStx) + header_ + field_a + kFs + date + kEtx;
}

void CesHost::send_answer() {
    std::string frame = answer_text();
    std::uint8_t lrc = frame_lrc(frame);
    if (bad_lrcs_left_ > 0) {
        --bad_lrcs_left_;
        lrc ^= 0x01;
    }
    frame.push_back(static_cast<char>(lrc));
    send(frame);
}

void CesHost::answer_acknowledged() {
    ++record_.answers_acknowledged;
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
