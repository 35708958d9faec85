// The card processor's host on the far side of one call, whichever processor it plays. The modem
// (hayes_modem.h) feeds it the bytes the terminal sent and the monotonic time, and takes what it
// sends; it has no I/O and no clock of its own. Everything received and sent is kept in the
// call's record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tools/modemsim/sim_behaviour.h"

namespace pos::modemsim {

namespace ctl {
inline constexpr char kStx = 0x02, kEtx = 0x03, kEot = 0x04, kEnq = 0x05, kAck = 0x06, kDle = 0x10,
                      kDc2 = 0x12, kNak = 0x15, kSyn = 0x16, kFs = 0x1C, kRs = 0x1E;
}

// The check byte of a frame: the low seven bits of every byte after the first STX, through the
// first ETX, XORed; 0 without an STX.
std::uint8_t frame_lrc(std::string_view frame);

class SimHost {
  public:
    virtual ~SimHost() = default;
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    virtual void connected(std::int64_t now_ms) = 0;
    virtual void input(std::string_view bytes, std::int64_t now_ms) = 0;
    virtual void tick(std::int64_t now_ms) = 0;

    // What the host sent since the last take.
    std::string take_output();
    // The host lets the carrier go (a scenario's drop).
    bool drops_carrier() const { return drop_; }

  protected:
    // `record` outlives the host and receives what the call carries.
    SimHost(const HostScenario& scenario, CallRecord& record) : s_(scenario), record_(record) {}

    void send(std::string bytes);
    void send(char c) { send(std::string(1, c)); }

    // A request frame as it came, kept in the call's record: refused with NAK when garbled or
    // while the scenario's NAKs last, met with EOT or a carrier drop when the scenario says so.
    enum class RequestTurn { kGoOn, kRefused, kClosed, kDropped };
    RequestTurn take_request(const std::string& frame);

    // DLE EOT (the terminal's end of the call) or a bare EOT end the call whatever the host was
    // doing; inside a frame (`in_frame`) a DLE is only a check byte. What the terminal sent is
    // noted in the call's record.
    bool call_ended_by(char c, bool in_frame);

    HostScenario s_;
    CallRecord& record_;
    bool drop_ = false;
    int naks_left_ = 0;  // NAKs the scenario still asks for

  private:
    std::string out_;
    bool after_dle_ = false;
};

class AnswerReferences;

// The host of `kind` for one call; the hosts that give answer references take them from
// `references`, which outlives the host.
std::unique_ptr<SimHost> make_host(HostKind kind, const HostScenario& scenario, CallRecord& record,
                                   AnswerReferences& references);

// A request as the terminal sends it: STX, text, ETX, check byte. Bytes before the STX are passed
// over.
class FrameReader {
  public:
    // True when `c` completed a frame; take() gives it.
    bool feed(char c);
    // No frame begun: a byte now is not part of one.
    bool idle() const { return frame_.empty(); }
    std::string take();
    void reset() { frame_.clear(), awaiting_lrc_ = false; }

  private:
    std::string frame_;
    bool awaiting_lrc_ = false;
};

// A whole frame (STX .. ETX and the check byte) whose check byte is right.
bool check_byte_good(const std::string& frame);
// The text between a frame's STX and its ETX.
std::string frame_text(const std::string& frame);
// STX, `text`, ETX and the check byte; the check byte made wrong when `spoil`.
std::string framed(const std::string& text, bool spoil = false);

// DC2 (or SYN) at fixed steps from a start while the host prepares an answer, however late the
// ticks come.
class KeepAlives {
  public:
    void start(const HostScenario& s, std::int64_t now_ms);
    // The keep-alives due by `now_ms`.
    std::string due(std::int64_t now_ms);
    // When the answer goes out: after the keep-alives and the answer's own delay.
    std::int64_t answer_at() const { return answer_at_; }

  private:
    char byte_ = ctl::kDc2;
    int every_ms_ = 0;
    std::int64_t next_ = 0;
    std::int64_t until_ = 0;
    std::int64_t answer_at_ = 0;
};

}  // namespace pos::modemsim
