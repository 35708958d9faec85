// The CES host on the far side of one call. It greets the call with ENQ, takes a request framed
// STX, text, ETX and check byte, acknowledges it, answers "STX" + two characters + field A (FS)
// field B "MMDD", ETX and check byte, and after the terminal's ACK either ends the call with EOT
// ("E." requests) or sends the next ENQ and waits for the next request or the terminal's EOT
// ("T." requests, several transactions a call). The scenario bends each step (see HostScenario).
//
// No I/O and no clock of its own: the modem feeds it the bytes the terminal sent and the
// monotonic time, and takes what it sends. Everything received and sent is kept in the call's
// record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/modemsim/sim_behaviour.h"

namespace pos::modemsim {

namespace ctl {
inline constexpr char kStx = 0x02, kEtx = 0x03, kEot = 0x04, kEnq = 0x05, kAck = 0x06, kDc2 = 0x12,
                      kNak = 0x15, kFs = 0x1C;
}

// The check byte of a frame: the low seven bits of every byte after the first STX, through the
// first ETX, XORed; 0 without an STX.
std::uint8_t frame_lrc(std::string_view frame);

class CesHost {
  public:
    // `record` outlives the host and receives what the call carries.
    CesHost(const HostScenario& scenario, CallRecord& record) : s_(scenario), record_(record) {}

    void connected(std::int64_t now_ms);
    void input(std::string_view bytes, std::int64_t now_ms);
    void tick(std::int64_t now_ms);

    // What the host sent since the last take.
    std::string take_output();
    // The host lets the carrier go (a scenario's drop).
    bool drops_carrier() const { return drop_; }

  private:
    enum class State { kGreeting, kAwaitRequest, kPreparing, kAwaitAnswerAck, kSilent, kClosed };

    void send(std::string bytes);
    void request_complete(std::int64_t now_ms);
    void send_answer();
    void answer_acknowledged();
    void fresh_counters();
    std::string answer_text() const;

    HostScenario s_;
    CallRecord& record_;
    State state_ = State::kGreeting;
    std::string out_;
    std::string frame_;  // the request being received, from its STX
    bool awaiting_lrc_ = false;
    bool multi_ = false;  // the request asked for more transactions on this call ("T.")
    std::string header_;  // the request's first two characters, echoed in the answer
    int naks_left_ = 0;
    int bad_lrcs_left_ = 0;
    std::int64_t enq_at_ = 0;
    std::int64_t next_dc2_ = 0;
    std::int64_t keepalive_until_ = 0;
    std::int64_t answer_at_ = 0;
    bool drop_ = false;
};

}  // namespace pos::modemsim
