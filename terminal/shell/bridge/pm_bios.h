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

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "terminal/shell/bridge/bridge_clock.h"
#include "terminal/shell/bridge/key_arrival.h"
#include "terminal/shell/bridge/posted_request.h"
#include "terminal/shell/bridge/request_handler.h"
#include "terminal/shell/core/engine_bridge.h"
#include "terminal/shell/devices/usb_drawer.h"
#include "terminal/shell/services/window_loop.h"
#include "common/frames/trace_sink.h"

namespace pos::shell {

class PmBios : public EngineBridge {
  public:
    // The engine's wait on the empty input queue after a poll that found nothing; a byte put
    // into the queue ends it at once. While the key reader idles (it has reported its count of
    // empty polls with request 32 since the last key and the last host request), the wait is
    // longer: a terminal idles most of the day, and every wakeup costs. Short enough that the
    // clock, shown every 50 polls, still moves every second.
    static constexpr int kEmptyQueuePauseMs = 1;
    static constexpr int kIdleQueueWaitMs = 15;
    // While nothing has come for the engine since the window side last found the queue empty
    // (and no list line selected), requests 1 and 32 are answered so on the engine's side,
    // without waking the window thread; every this many such answers it looks again anyway.
    static constexpr int kQuietAnswersBetweenLooks = 60;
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
    // The input queue's arrivals (a byte put, a list line selected): they end the engine's wait
    // on the empty queue, and while none comes the engine's idle polls stay on its side. None:
    // every poll goes to the window side and the wait is a plain pause of kEmptyQueuePauseMs.
    // Set before the engine starts.
    void set_key_arrival(const KeyArrival* keys) { keys_ = keys; }
    // The count of polls without a key that the engine last gave with request 32 (any thread).
    std::int32_t idle_polls() const { return idle_polls_.load(); }
    // Window side, message 1224: carries the request out and completes it.
    void DispatchRequest(const std::shared_ptr<PostedRequest>& request);
    // Request 99 and the close: the engine leaves at its current or next request.
    void RequestAbort();
    // Close: aborts the engine and waits for its thread to end.
    void StopEngine();
    // Window thread: a request is being dispatched (a dialog it opened may be running).
    bool dispatching() const { return dispatching_; }

    // The cash drawers on USB, loaded with the bridge (requests 88 and 89; window thread).
    CUsbDrawer& usb_drawer() { return usb_drawer_; }

    bool registered() const { return registered_; }
    bool engine_running() const { return engine_.joinable(); }

  private:
    std::shared_ptr<PostedRequest> new_request(RequestCode code, std::uint16_t count, std::uint16_t value);
    // Requests 1 and 32 while nothing came since the window side last answered them so; false
    // when the request must go to the window side.
    bool quiet_answer(RequestCode code, std::uint16_t& result);
    // After request 1 or 32 went to the window side and came back in time.
    void note_window_answer(RequestCode code, std::uint16_t result, std::uint64_t seen);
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
    CUsbDrawer usb_drawer_;

    std::mutex mutex_;
    std::condition_variable cv_;
    bool abort_ = false;
    std::uint64_t next_seq_ = 0;
    std::uint64_t current_seq_ = 0;

    // Engine thread only.
    EngineSideWords words_;
    bool registered_ = false;
    bool reader_idle_ = false;  // request 32 came since the last key and the last host request
    // The arrivals when the window side last found the queue empty, respectively no line
    // selected; and the answers given on this side since.
    std::optional<std::uint64_t> queue_empty_at_;
    std::optional<std::uint64_t> nothing_selected_at_;
    int quiet_keys_ = 0;
    int quiet_lines_ = 0;

    const KeyArrival* keys_ = nullptr;
    std::atomic<std::int32_t> idle_polls_{0};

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
