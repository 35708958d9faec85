// The file server's run loop, in place of the window and its timers: one poll() over the link
// and a stop pipe, with the timers of the original view at their periods:
//   100  the connect / start-up / register / run / closing state machine (first after 5 s,
//        then after the period each step chooses: 20, 100 or 1000 ms);
//   101  every 5050 ms: the terminate event "TKVTerminateAll" ends the run;
//   102  every 250 ms: at most one request from the mailbox, then the queue is served;
//   103  once, 30 s after a closing: the status message line is cleared.
// The link is read whenever it is readable and what it brought is served at once, so a request
// waits for no timer. A stop asked from a signal handler ends the run like the terminate event.
#pragma once

#include <cstdint>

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

private:
    CDrovik32Doc& doc_;
    int state_ = LINK_CONNECT;
    std::int64_t registered_at_ = 0;
    int first_tick_ms_ = kFirstTickMs;
    bool stop_ = false;
    int stop_pipe_[2] = {-1, -1};
    std::int64_t clear_message_at_ = -1;
};

}  // namespace pos::fs
