/*
 * Shared groundwork for the simulated hosts: framing and checking messages, timing keep-alives,
 * and keeping the call's record. Bytes from the terminal gather in a FrameReader until a check
 * byte completes a frame, which take_request then records and accepts or turns away. Replies pile
 * up through send until take_output empties them.
 */
#include "tools/modemsim/sim_host.h"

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

std::string SimHost::take_output() {
    std::string out;
    out.swap(out_);
    return out;
}

void SimHost::send(std::string bytes) {
    record_.sent += bytes;
    out_ += bytes;
}

SimHost::RequestTurn SimHost::take_request(const std::string& frame) {
    record_.requests.push_back(frame);
    // Tested before the scenario's NAKs, so a garbled frame does not use one up.
    if (!check_byte_good(frame)) {
        send(ctl::kNak);  // a garbled request is asked for again, as any host does
        return RequestTurn::kRefused;
    }
    if (naks_left_ > 0) {
        --naks_left_;
        send(ctl::kNak);
        return RequestTurn::kRefused;
    }
    if (s_.eot_for_request) {
        send(ctl::kEot);
        return RequestTurn::kClosed;
    }
    if (s_.drop == CarrierDrop::kAfterRequest) {
        drop_ = true;
        return RequestTurn::kDropped;
    }
    return RequestTurn::kGoOn;
}

bool FrameReader::feed(char c) {
    // Comes first because the check byte can have any seven-bit value, STX and ETX included. The
    // finished frame stays in frame_, so take() or reset() must come before the next byte is fed,
    // or that byte is appended to it.
    if (awaiting_lrc_) {
        frame_.push_back(c);
        awaiting_lrc_ = false;
        return true;
    }
    if (!frame_.empty() || c == kStx) {
        frame_.push_back(c);
        awaiting_lrc_ = c == kEtx;
    }
    return false;
}

std::string FrameReader::take() {
    std::string f;
    f.swap(frame_);
    awaiting_lrc_ = false;
    return f;
}

bool check_byte_good(const std::string& frame) {
    if (frame.size() < 2) return false;
    // The check byte is left out of the sum it is compared with.
    const std::string_view body(frame.data(), frame.size() - 1);
    return static_cast<std::uint8_t>(frame.back()) == frame_lrc(body);
}

std::string frame_text(const std::string& frame) {
    const std::size_t stx = frame.find(kStx);
    const std::size_t from = stx == std::string::npos ? 0 : stx + 1;
    const std::size_t etx = frame.find(kEtx, from);
    return frame.substr(from, etx == std::string::npos ? std::string::npos : etx - from);
}

std::string framed(const std::string& text, bool spoil) {
    std::string f = kStx + text + kEtx;
    std::uint8_t lrc = frame_lrc(f);
    // Flipping the lowest bit always gives a wrong value: 0x79 goes out as 0x78.
    if (spoil) lrc ^= 0x01;
    f.push_back(static_cast<char>(lrc));
    return f;
}

void KeepAlives::start(const HostScenario& s, std::int64_t now_ms) {
    byte_ = s.keepalive_syn ? kSyn : kDc2;
    every_ms_ = s.keepalive_every_ms;
    // Zero means no keep-alives, and due() tests for it.
    next_ = every_ms_ > 0 ? now_ms + every_ms_ : 0;
    until_ = now_ms + s.keepalive_for_ms;
    answer_at_ = now_ms + (every_ms_ > 0 ? s.keepalive_for_ms : 0) + s.answer_delay_ms;
}

std::string KeepAlives::due(std::int64_t now_ms) {
    std::string out;
    // Steps from the planned time, not from now_ms, so a late tick catches up. With 20 ms steps
    // for 100 ms from 0, a first tick at 105 returns five bytes, for 20, 40, 60, 80 and 100.
    while (next_ && next_ <= now_ms && next_ <= until_) {
        out.push_back(byte_);
        next_ += every_ms_;
    }
    return out;
}

bool SimHost::call_ended_by(char c, bool in_frame) {
    if (in_frame) return false;
    if (after_dle_ && c == ctl::kEot) {
        record_.terminal_sent_dle_eot = true;
        return true;
    }
    // Remembered across calls, since DLE and EOT arrive one byte at a time; another byte between
    // them clears it.
    after_dle_ = c == ctl::kDle;
    if (c == ctl::kEot) {
        record_.terminal_sent_eot = true;
        return true;
    }
    return false;
}

}  // namespace pos::modemsim
