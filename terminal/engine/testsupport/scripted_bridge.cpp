/*
 * Plays the window side for the engine's tests: it notes each request while recording is on and
 * answers from a key queue or from results scripted per code. A request passes through recording,
 * the handler and the answer in that order, so the handler can still change the buffer, the keys
 * or the answers that the same request goes on to use. Host transactions are only counted here and
 * handed to the attached fake host.
 */
#include "terminal/engine/testsupport/scripted_bridge.h"

#include <algorithm>

#include "terminal/engine/testsupport/fake_host.h"

namespace pos::engine::testing {

void ScriptedBridge::type(std::string_view bytes) {
    for (char c : bytes) keys_.push_back(static_cast<std::uint8_t>(c));
}

std::vector<BridgeCall> ScriptedBridge::calls_of(shell::RequestCode code) const {
    std::vector<BridgeCall> out;
    for (const auto& c : calls_)
        if (c.code == code) out.push_back(c);
    return out;
}

int ScriptedBridge::count(shell::RequestCode code) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const BridgeCall& c) { return c.code == code; }));
}

std::uint16_t ScriptedBridge::bios_request(shell::RequestCode code, std::uint16_t count, std::uint16_t value) {
    BridgeCall call{code, count, value, {}, {}};
    // The text is copied before the handler runs, because the handler may overwrite the buffer.
    // With recording off and no handler the copy is skipped.
    if (recording_ || on_request) {
        const auto bytes = bridge_text().bytes();
        call.text.assign(reinterpret_cast<const char*>(bytes.data()), bridge_text().text_length());
        call.raw.assign(reinterpret_cast<const char*>(bytes.data()), BridgeCall::kRawBytes);
    }
    if (recording_) calls_.push_back(call);
    if (on_request) on_request(*this, call);
    // Input reads are served by the key queue alone; results scripted for this code are not looked
    // at.
    if (code == shell::REQ_GET_INPUT_BYTE) {
        if (keys_.empty()) {
            // The window side closes once the script is read and the engine only waits.
            if (stop_after_empty_ > 0 && ++empty_reads_ >= stop_after_empty_) {
                // With a limit of 3, two empty reads return 255 and the third throws. The count
                // starts over so that a later run gets its full allowance.
                empty_reads_ = 0;
                throw shell::engine_abort{};
            }
            return 255;
        }
        empty_reads_ = 0;
        std::uint8_t b = keys_.front();
        keys_.pop_front();
        return b;
    }
    auto q = queued_.find(code);
    // A used-up queue stays in the map, so it must be checked before front().
    if (q != queued_.end() && !q->second.empty()) {
        std::uint16_t r = q->second.front();
        q->second.pop_front();
        return r;
    }
    auto a = always_.find(code);
    return a == always_.end() ? 0 : a->second;
}

std::uint16_t ScriptedBridge::bios_host_request(std::uint16_t function, const void* data, std::uint16_t length,
                                                std::uint8_t* reply_header, void* reply_data) {
    // Counted even without a host, so a test also sees the attempts that failed.
    ++host_requests_;
    if (!host_) return shell::kHostNotDone;
    return host_->request1(function, data, length, reply_header, static_cast<std::uint8_t*>(reply_data));
}

std::uint16_t ScriptedBridge::bios_host_send_raw(const void* data, std::uint16_t length, std::uint8_t*, void*) {
    ++host_requests_;
    if (!host_) return shell::kHost8NotDone;
    return host_->send_raw(data, length);
}

std::uint16_t ScriptedBridge::bios_host_request8(const std::uint8_t* caller_header, const void* data,
                                                 std::uint16_t length, std::uint8_t* reply_header, void* reply_data) {
    ++host_requests_;
    if (!host_) return shell::kHost8NotDone;
    return host_->request8(caller_header, data, length, reply_header, static_cast<std::uint8_t*>(reply_data));
}

std::uint16_t ScriptedBridge::bios_host_receive8(const std::uint8_t*, const void*, std::uint16_t,
                                                 std::uint8_t* reply_header, void* reply_data) {
    ++host_requests_;
    if (!host_) return shell::kHost8NotDone;
    return host_->receive8(reply_header, static_cast<std::uint8_t*>(reply_data));
}

}  // namespace pos::engine::testing
