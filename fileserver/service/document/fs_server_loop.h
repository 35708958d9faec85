// The file server's run loop, in place of the window and its timers: one poll() over the link
// and a stop pipe, with the timers of the original view at their periods:
//   100  the connect / start-up / register / run / closing state machine (first after 5 s,
//        then after the period each step chooses: 20, 100 or 1000 ms);
//   101  every 5050 ms: the terminate event "TKVTerminateAll" ends the run;
//   102  every 250 ms: at most one request from the mailbox, then the queue is served;
//   103  once, 30 s after a closing: the status message line is cleared.
// The link is read whenever it is readable and what it brought is served at once, so a request
// waits for no timer. A stop asked from a signal handler ends the run like the terminate event.
//
// The file server never outlives the terminal server that started it: when that parent has ended
// (checked with the terminate event), or when the terminal server cannot be reached for
// kLinkDownLimitMs on end, the run ends as the terminate event ends it. A leftover file server
// would otherwise hold "OnlyOneTKV_FS" and keep the next terminal server from starting; the limit
// lies inside the 10 s that a starting terminal server waits for an old file server to go.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "fileserver/service/document/fs_document.h"

namespace pos::fs {

enum LinkState : int {
    LINK_CONNECT = 0,
    LINK_REGISTER = 1,
    LINK_WAIT_REPLY = 2,
    LINK_INITIALIZE = 3,
    LINK_RUN = 4,
    LINK_CLOSING = 5,
};

class FsServerLoop {
public:
    static constexpr int kFirstTickMs = 5000;
    static constexpr int kTerminateCheckMs = 5050;
    static constexpr int kServiceTickMs = 250;
    static constexpr int kClearMessageMs = 30030;
    static constexpr std::int64_t kRegisterRetryMs = 15000;
    static constexpr std::int64_t kLinkDownLimitMs = 8000;

    explicit FsServerLoop(CDrovik32Doc& doc);
    ~FsServerLoop();
    FsServerLoop(const FsServerLoop&) = delete;
    FsServerLoop& operator=(const FsServerLoop&) = delete;

    // Runs until the terminate event is seen or a stop is asked.
    void run();
    // Safe from a signal handler.
    void request_stop();

    // One run of timer 100; returns the period it chose. Tests drive the states with it.
    int on_state_timer();
    void on_terminate_timer();
    void on_service_timer();

    int state() const { return state_; }
    bool stopping() const { return stop_; }
    void set_first_tick_ms(int ms) { first_tick_ms_ = ms; }
    // How long the terminal server may stay unreachable before the run ends.
    void set_link_down_limit_ms(std::int64_t ms) { link_down_limit_ms_ = ms; }
    // The run ends when `parent` (the program that started this one) has ended.
    void watch_parent(pid_t parent) { parent_ = parent; }
    // Monotonic milliseconds of the state machine (platform::monotonic_ms unless a test sets it).
    void set_clock(std::function<std::int64_t()> now) { now_ = std::move(now); }

private:
    bool link_down_too_long();

    CDrovik32Doc& doc_;
    int state_ = LINK_CONNECT;
    std::int64_t registered_at_ = 0;
    int first_tick_ms_ = kFirstTickMs;
    bool stop_ = false;
    int stop_pipe_[2] = {-1, -1};
    std::int64_t clear_message_at_ = -1;
    std::int64_t link_down_limit_ms_ = kLinkDownLimitMs;
    std::int64_t link_down_since_ = -1;
    pid_t parent_ = 0;
    std::function<std::int64_t()> now_;
};

}  // namespace pos::fs
