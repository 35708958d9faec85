// The events of the POS device library on their way to the device window. The library may post
// from any thread (its own reader thread above all): an event is queued under the lock, and the
// window's wake is called when the queue was empty, so that the window thread takes the events out
// and handles them between the bridge's requests. Before a window is attached, and after it let
// go, events are dropped: no event reaches a window that is gone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "terminal/shell/devices/pos_device_library.h"

namespace pos::shell {

struct PosEvent {
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

class PosEventQueue {
  public:
    PosEventQueue();
    PosEventQueue(const PosEventQueue&) = delete;
    PosEventQueue& operator=(const PosEventQueue&) = delete;

    // What the "queueHandle" parameter carries.
    std::intptr_t queue_handle() {
        return reinterpret_cast<std::intptr_t>(static_cast<PosEventSink*>(&sink_));
    }

    // `wake` runs on the posting thread, under the queue's lock: it must only hand a call over to
    // the window thread.
    void attach(std::function<void()> wake);
    // After it returns no wake runs and new events are dropped; those waiting are dropped too.
    void detach();

    void post(const PosEvent& event);
    std::deque<PosEvent> take();
    // Waits until an event waits or `timeout` has passed; true when one waits.
    bool wait(std::chrono::milliseconds timeout);

  private:
    struct Sink : PosEventSink {
        PosEventQueue* queue;
    };
    static void post_from_library(PosEventSink* self, std::uint32_t message, std::uintptr_t wparam,
                                  std::intptr_t lparam);

    Sink sink_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<PosEvent> events_;
    std::function<void()> wake_;
};

}  // namespace pos::shell
