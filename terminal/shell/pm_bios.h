// PmBios, the engine bridge: runs the transaction engine on a thread of its own and carries its
// requests to the window thread, one at a time.
//
// Engine side (the engine thread): each request gets a sequence number and is posted to the
// window loop; the engine then waits for that request's completion within the request's wait.
// A completion that arrives after the wait ran out is dropped, so it is never taken for the next
// request. Requests that wait for the operator wait until they are done.
//
// Window side (the window thread): DispatchRequest carries a posted request out through the
// request handler and completes it. A request that takes a key or the list selection is skipped
// when the engine has stopped waiting for it. A handler that runs the window loop inside itself
// (a modal dialog) never runs a second request inside the first: that one waits its turn.
//
// Close: StopEngine wakes the engine with engine_abort at its current or next request and joins
// its thread; only then may the caller free what the engine uses.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "terminal/shell/bridge_clock.h"
#include "terminal/shell/core/engine_bridge.h"
#include "terminal/shell/posted_request.h"
#include "terminal/shell/request_handler.h"
#include "terminal/shell/window_loop.h"
#include "termserver/frames/trace_sink.h"

namespace pos::shell {

class PmBios : public EngineBridge {
  public:
    // The engine's pause after a poll of the empty input queue.
    static constexpr int kEmptyQueuePauseMs = 1;
    // How much lower than the window thread the engine thread runs (nice steps).
    static constexpr int kEngineNiceSteps = 5;

    using EngineMain = std::function<void(EngineBridge&)>;

    PmBios(WindowLoop& loop, BridgeClock& clock, RequestHandler& handler, frames::TraceSink* trace = nullptr);
    ~PmBios() override;
    PmBios(const PmBios&) = delete;
    PmBios& operator=(const PmBios&) = delete;

    // Engine side.
    std::uint16_t bios_request(RequestCode code, std::uint16_t count, std::uint16_t value) override;
    std::uint16_t bios_host_request(std::uint16_t function, const void* data, std::uint16_t length,
                                    std::uint8_t* reply_header, void* reply_data) override;
    std::uint16_t bios_host_send_raw(const void* data, std::uint16_t length, std::uint8_t* reply_header,
                                     void* reply_data) override;
    std::uint16_t bios_host_request8(const std::uint8_t* caller_header, const void* data, std::uint16_t length,
                                     std::uint8_t* reply_header, void* reply_data) override;
    std::uint16_t bios_host_receive8(const std::uint8_t* caller_header, const void* data, std::uint16_t length,
                                     std::uint8_t* reply_header, void* reply_data) override;

    // Starts the engine thread: it registers the block, runs the engine and, when the engine
    // returns or aborts on its own, calls on_engine_end (which asks the program to close).
    void StartEngine(EngineMain run_engine, std::function<void()> on_engine_end);
    // Window side, message 1224: carries the request out and completes it.
    void DispatchRequest(const std::shared_ptr<PostedRequest>& request);
    // Request 99 and the close: the engine leaves at its current or next request.
    void RequestAbort();
    // Close: aborts the engine and waits for its thread to end.
    void StopEngine();

    bool registered() const { return registered_; }
    bool engine_running() const { return engine_.joinable(); }

  private:
    std::shared_ptr<PostedRequest> new_request(RequestCode code, std::uint16_t count, std::uint16_t value);
    void remember_words(RequestCode code, std::uint16_t count, std::uint16_t value);
    // Posts the request and waits for it. False when the wait ran out; throws engine_abort when
    // the window side asked the engine to end.
    bool post_and_wait(const std::shared_ptr<PostedRequest>& request, std::optional<std::int64_t> wait_ms);
    std::uint16_t host_transaction(const std::shared_ptr<PostedRequest>& request, std::uint8_t* reply_header,
                                   std::size_t header_size, void* reply_data, std::uint16_t not_done);
    void run_request(const std::shared_ptr<PostedRequest>& request);
    void take_window_input(const std::shared_ptr<PostedRequest>& request);
    void complete(const std::shared_ptr<PostedRequest>& request);
    void engine_thread(EngineMain run_engine);
    void trace(const char* format, ...);

    WindowLoop& loop_;
    BridgeClock& clock_;
    RequestHandler& handler_;
    frames::TraceSink* trace_;

    std::mutex mutex_;
    std::condition_variable cv_;
    bool abort_ = false;
    std::uint64_t next_seq_ = 0;
    std::uint64_t current_seq_ = 0;

    // Engine thread only.
    EngineSideWords words_;
    bool registered_ = false;

    // Window thread only.
    bool dispatching_ = false;
    std::deque<std::shared_ptr<PostedRequest>> deferred_;

    std::thread engine_;
    std::function<void()> on_engine_end_;
    bool stopping_ = false;  // set by StopEngine before the join; read by the engine thread after it ends
    std::mutex stop_mutex_;
    // Tasks and timers that outlive the bridge find it gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace pos::shell
