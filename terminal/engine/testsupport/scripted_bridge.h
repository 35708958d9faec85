// The engine bridge as the engine's tests see the window side: a queue of input bytes for
// request 1 (255 once it is empty), results scripted per request code, an optional handler that
// answers into the text buffer, and a record of every request with the text it carried. Host
// transactions go to a fake host; without one they fail as they do without a main link.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/shell/core/engine_bridge.h"

namespace pos::engine::testing {

class FakeHost;

struct BridgeCall {
    shell::RequestCode code;
    std::uint16_t count;
    std::uint16_t value;
    std::string text;  // the buffer's text up to its first 0 byte when the request went out
    std::string raw;   // its first kRawBytes bytes, 0 bytes and all
    static constexpr std::size_t kRawBytes = 160;
};

class ScriptedBridge : public shell::EngineBridge {
  public:
    // The list has no selected line until a test says so (request 32 answers 65535).
    ScriptedBridge() { answer_always(shell::REQ_GET_SELECTED_LINE, 0xFFFF); }

    // Bytes for request 1.
    void type(std::string_view bytes);
    void type_byte(std::uint8_t b) { keys_.push_back(b); }
    std::size_t keys_left() const { return keys_.size(); }
    // Throws engine_abort (the window side closing) at the n-th read in a row that finds the
    // key queue empty; 0 never. A key script can so run a loop that only ends when it is stopped.
    void stop_after_empty_reads(int n) {
        stop_after_empty_ = n;
        empty_reads_ = 0;
    }

    // The next request `code` answers `result` (queued); answer_always sets the answer once the
    // queue for the code is used up (0 unless set).
    void answer(shell::RequestCode code, std::uint16_t result) { queued_[code].push_back(result); }
    void answer_always(shell::RequestCode code, std::uint16_t result) { always_[code] = result; }
    // Runs after a request is recorded and before it answers: may put text into the buffer.
    std::function<void(ScriptedBridge&, const BridgeCall&)> on_request;

    void set_host(FakeHost* host) { host_ = host; }
    // The benchmark turns recording off.
    void set_recording(bool on) { recording_ = on; }

    const std::vector<BridgeCall>& calls() const { return calls_; }
    std::vector<BridgeCall> calls_of(shell::RequestCode code) const;
    int count(shell::RequestCode code) const;
    void clear_calls() { calls_.clear(); }
    int host_requests() const { return host_requests_; }

    std::uint16_t bios_request(shell::RequestCode code, std::uint16_t count, std::uint16_t value) override;
    std::uint16_t bios_host_request(std::uint16_t function, const void* data, std::uint16_t length,
                                    std::uint8_t* reply_header, void* reply_data) override;
    std::uint16_t bios_host_send_raw(const void* data, std::uint16_t length, std::uint8_t* reply_header,
                                     void* reply_data) override;
    std::uint16_t bios_host_request8(const std::uint8_t* caller_header, const void* data, std::uint16_t length,
                                     std::uint8_t* reply_header, void* reply_data) override;
    std::uint16_t bios_host_receive8(const std::uint8_t* caller_header, const void* data, std::uint16_t length,
                                     std::uint8_t* reply_header, void* reply_data) override;

  private:
    std::deque<std::uint8_t> keys_;
    std::map<shell::RequestCode, std::deque<std::uint16_t>> queued_;
    std::map<shell::RequestCode, std::uint16_t> always_;
    std::vector<BridgeCall> calls_;
    FakeHost* host_ = nullptr;
    bool recording_ = true;
    int stop_after_empty_ = 0;
    int empty_reads_ = 0;
    int host_requests_ = 0;
};

}  // namespace pos::engine::testing
