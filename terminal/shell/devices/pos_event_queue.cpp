/*
 * Passes events between threads through one deque: post appends and wakes when the deque was
 * empty, and take swaps the whole deque out, so three posts before a take give one wake.
 */
#include "terminal/shell/devices/pos_event_queue.h"

#include <utility>

namespace pos::shell {

PosEventQueue::PosEventQueue() {
    sink_.post = &PosEventQueue::post_from_library;
    sink_.queue = this;
}

void PosEventQueue::post_from_library(PosEventSink* self, std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam) {
    if (!self) return;
    // The cast down holds because queue_handle gives out the base part of sink_, which is a Sink;
    // the library must pass that same pointer back.
    static_cast<Sink*>(self)->queue->post(PosEvent{message, wparam, lparam});
}

void PosEventQueue::attach(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void PosEventQueue::detach() {
    std::lock_guard lock(mutex_);
    wake_ = nullptr;
    events_.clear();
}

void PosEventQueue::post(const PosEvent& event) {
    std::lock_guard lock(mutex_);
    if (!wake_) return;
    const bool was_empty = events_.empty();
    events_.push_back(event);
    arrived_.notify_all();
    if (was_empty) wake_();
}

std::deque<PosEvent> PosEventQueue::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

bool PosEventQueue::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [this] { return !events_.empty(); });
}

}  // namespace pos::shell
